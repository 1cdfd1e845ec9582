// The shell's folder chooser: the user picks a folder of the file system. How it appears is
// a replaceable presenter; the virtual desktop's records each request and answers a preset
// choice (else Cancel); the GUI realisation shows a real folder dialog.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/user.h"

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x0002;

struct ITEMIDLIST;
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);

struct BROWSEINFO {
  HWND hwndOwner;
  const ITEMIDLIST* pidlRoot;  // null: the whole name space
  LPSTR pszDisplayName;        // MAX_PATH characters: the chosen folder's name
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};

// The chosen item; freed by its owner.
struct ITEMIDLIST {
  std::string path;
};
using ItemIdList = std::unique_ptr<ITEMIDLIST>;

// Null when the user cancelled.
ItemIdList SHBrowseForFolder(BROWSEINFO* info);
// Copies the item's path into `path` (MAX_PATH characters); FALSE when it does not fit.
BOOL SHGetPathFromIDList(const ITEMIDLIST* item, LPSTR path);

namespace platform::shell {

struct FolderRequest {
  HWND owner = nullptr;
  std::string title;
  UINT flags = 0;
};
// Answers the chosen folder's path, or nothing for Cancel.
using FolderChooserPresenter = std::function<std::optional<std::string>(const FolderRequest& request)>;
// Installs the presenter; an empty one brings back the virtual desktop's.
void SetFolderChooserPresenter(FolderChooserPresenter presenter);

// The virtual desktop's chooser: the answers of the next requests (nothing = Cancel), first
// in, first out; the requests made so far; forgetting both.
void PresetFolderChoice(std::optional<std::string> path);
std::vector<FolderRequest> FolderRequests();
void ClearFolderRequests();

}  // namespace platform::shell
