// The common file and folder dialogs shown with Qt's own file dialog. Every
// request keeps its filters, default extension, flags and preset name; the
// dialog opens in the folder the caller names, else in the one last used for
// that kind of file, else in the user's home folder (never the program's
// working folder). It is modal to its owner, and while it is up the
// program's messages keep flowing.
#pragma once

#include "platform/framework/CommonDialogs.h"

class QtCommonDialogs : public ICommonDialogService {
 public:
  FileDialogResult ShowFileDialog(const FileDialogRequest& request) override;
  FolderDialogResult ShowFolderDialog(const FolderDialogRequest& request) override;
};
// Installs the Qt dialogs; returns the previous service.
ICommonDialogService* InstallQtCommonDialogs();

// The filter as Qt's dialog takes it: the description with the patterns it
// matches in parentheses at its end ("*.*" is every file, as "*" is here).
CString QtNameFilter(const CString& description, const CString& patterns);
// What files a request is for: its default extension, else its filters.
CString FileDialogKind(const FileDialogRequest& request);
// The folder a file dialog opens in (see above).
CString FirstFolderOf(const FileDialogRequest& request);
// Remembers the folder of a chosen file for requests of its kind.
void RememberFolderOf(const FileDialogRequest& request, const CString& path);
