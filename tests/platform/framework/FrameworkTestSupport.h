// Helpers for the framework's tests: the Qt host (offscreen) with the
// standard controls, a scripted modal-dialog driver, a scripted common-dialog
// service, and a layout check for dialogs.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/CommonDialogs.h"
#include "platform/framework/Dialog.h"

void EnsureFrameworkHost();
// Runs posted messages until the queue is empty (a pending quit is dropped).
void DrainMessages();

// Steps run one per idle turn of the innermost modal loop. When the steps run
// out while a dialog is still open, the dialog is cancelled and the test fails.
class ModalScript {
 public:
  ModalScript();
  ~ModalScript();
  void Then(std::function<void(CWnd* dialog)> step) { m_steps.push_back(std::move(step)); }
  bool Done() const { return m_steps.empty(); }
  int Leftover() const { return static_cast<int>(m_steps.size()); }

 private:
  std::deque<std::function<void(CWnd*)>> m_steps;
  ModalIdleHook m_previous;
};

// Clicks a dialog's button as the user would (BN_CLICKED from the button).
void ClickButton(CWnd* dialog, int id);
void SetItemText(CWnd* dialog, int id, const char* text);
CString ItemText(CWnd* dialog, int id);
void PressKey(HWND target, int vk);
// The ids of the push buttons inside the window (its pages' too) drawn with the default button's thick frame.
std::vector<int> DefaultFramedButtons(HWND window);

class ScriptedCommonDialogs : public ICommonDialogService {
 public:
  ScriptedCommonDialogs();
  ~ScriptedCommonDialogs() override;
  // The next file dialogs answer these paths (empty: cancel).
  void Answer(std::initializer_list<const char*> paths);
  FileDialogResult ShowFileDialog(const FileDialogRequest& request) override;
  FolderDialogResult ShowFolderDialog(const FolderDialogRequest& request) override;
  std::vector<FileDialogRequest> m_fileRequests;
  std::vector<FolderDialogRequest> m_folderRequests;

 private:
  std::deque<std::string> m_answers;
  ICommonDialogService* m_previous;
};

// Problems a person would see in the window's children: controls that
// overlap (a group box may hold others) and texts that do not fit.
std::vector<std::string> LayoutProblems(HWND window);
