#include "platform/qt/QtMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/qt/QtHost.h"
#include "platform/window/ModalState.h"
#include "platform/window/Window.h"

namespace {

QString ToQt(const CString& s) {
  QString q = QString::fromStdU16String(s.ToUtf16());
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return q;
}

struct Button {
  QMessageBox::StandardButton qt;
  int id;
};

std::vector<Button> ButtonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
  }
  return {{QMessageBox::Ok, IDOK}};
}

}  // namespace

int QtMessageBoxService::Show(const MessageBoxRequest& request) {
  const auto buttons = ButtonsFor(request.type);
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (request.type & MB_ICONMASK) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONASTERISK: icon = QMessageBox::Information; break;
  }
  QWidget* parent = request.owner ? WidgetOfWindow(GetAncestor(request.owner, GA_ROOT)) : nullptr;
  QPointer<QMessageBox> box = new QMessageBox(icon, ToQt(request.caption), ToQt(request.text), QMessageBox::NoButton,
                                              parent);
  box->setAttribute(Qt::WA_DeleteOnClose, false);
  for (const auto& b : buttons) box->addButton(b.qt);
  const size_t def = ((request.type & MB_DEFMASK) >> 8) < buttons.size() ? (request.type & MB_DEFMASK) >> 8 : 0;
  box->setDefaultButton(buttons[def].qt);
  // Escape closes the box with Cancel, else No, else the only OK; a box of
  // Abort, Retry and Ignore waits for a choice.
  for (int wanted : {IDCANCEL, IDNO})
    for (const auto& b : buttons)
      if (b.id == wanted && !box->escapeButton()) box->setEscapeButton(b.qt);
  if (buttons.size() == 1) box->setEscapeButton(buttons[0].qt);
  // A box of one size: no maximise or minimise button.
  box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint);
  box->setWindowModality(Qt::ApplicationModal);
  // The program's windows are disabled while the box is up, as under any modal window.
  CModalState modal(nullptr, request.owner, "the message box \"" + request.text + "\"");
  // Closing the box wakes the loop below with an empty thread message.
  const DWORD thread = GetCurrentThreadId();
  QObject::connect(box, &QDialog::finished, [thread] { PostThreadMessage(thread, WM_NULL, 0, 0); });
  box->open();
  MSG m;
  bool quit = false;
  while (box && box->isVisible()) {
    if (!GetMessage(&m, nullptr, 0, 0)) {
      quit = true;
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  int result = MessageBoxCancelResult(request.type);
  if (box) {
    QAbstractButton* clicked = box->clickedButton();
    for (const auto& b : buttons)
      if (clicked && box->standardButton(clicked) == b.qt) result = b.id;
    box->hide();
    delete box;
  }
  if (quit) PostQuitMessage(static_cast<int>(m.wParam));  // the program's own loop must still see it
  return result;
}
