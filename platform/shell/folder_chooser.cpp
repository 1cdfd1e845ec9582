// The folder chooser behind its presenter.
#include "platform/shell/folder_chooser.h"

#include <cstring>
#include <deque>
#include <mutex>

namespace platform::shell {
namespace {

// `lock` guards every field.
struct Chooser {
  std::mutex lock;
  FolderChooserPresenter presenter;
  std::deque<std::optional<std::string>> presetChoices;
  std::vector<FolderRequest> requests;
};

Chooser& TheChooser() {
  static Chooser* chooser = new Chooser();  // outlives every static destructor
  return *chooser;
}

// Records the request first, so a cancelled one is listed too. An empty queue means Cancel, and so
// does a preset of nothing, which is used up like any other answer.
std::optional<std::string> ChooseVirtually(const FolderRequest& request) {
  std::lock_guard guard(TheChooser().lock);
  TheChooser().requests.push_back(request);
  if (TheChooser().presetChoices.empty()) return std::nullopt;
  auto choice = std::move(TheChooser().presetChoices.front());
  TheChooser().presetChoices.pop_front();
  return choice;
}

// The last part of a path, as the chooser names the chosen folder.
std::string DisplayName(const std::string& path) {
  // Starts the search before the last character so that a closing slash is not taken for the
  // separator. "/data/maps/" has 11 characters, the search starts at 9 and finds the slash at 5,
  // leaving "maps/", which is then trimmed to "maps".
  const auto slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

}  // namespace

void SetFolderChooserPresenter(FolderChooserPresenter presenter) {
  std::lock_guard guard(TheChooser().lock);
  TheChooser().presenter = std::move(presenter);
}

void PresetFolderChoice(std::optional<std::string> path) {
  std::lock_guard guard(TheChooser().lock);
  TheChooser().presetChoices.push_back(std::move(path));
}

std::vector<FolderRequest> FolderRequests() {
  std::lock_guard guard(TheChooser().lock);
  return TheChooser().requests;
}

void ClearFolderRequests() {
  std::lock_guard guard(TheChooser().lock);
  TheChooser().requests.clear();
  // Unused answers go too; otherwise the next request would take a leftover one.
  TheChooser().presetChoices.clear();
}

}  // namespace platform::shell

using namespace platform::shell;

ItemIdList SHBrowseForFolder(BROWSEINFO* info) {
  if (!info) return nullptr;
  // A null title becomes an empty one, because a std::string must not be built from a null
  // pointer.
  FolderRequest request{info->hwndOwner, info->lpszTitle ? info->lpszTitle : "", info->ulFlags};
  FolderChooserPresenter presenter;
  {
    std::lock_guard guard(TheChooser().lock);
    // Copied under the lock and called after it is released: a presenter may stay open for long or
    // call the functions above, and ChooseVirtually takes the same lock itself.
    presenter = TheChooser().presenter;
  }
  std::optional<std::string> chosen = presenter ? presenter(request) : ChooseVirtually(request);
  // On Cancel the caller's display name buffer is left untouched.
  if (!chosen) return nullptr;
  if (info->pszDisplayName) {
    // Cut to MAX_PATH - 1 characters so that the terminating null still fits the caller's buffer.
    const std::string name = DisplayName(*chosen).substr(0, MAX_PATH - 1);
    std::memcpy(info->pszDisplayName, name.c_str(), name.size() + 1);
  }
  // Moves the path out, so this has to come after DisplayName has read it.
  return std::make_unique<ITEMIDLIST>(ITEMIDLIST{std::move(*chosen)});
}

BOOL SHGetPathFromIDList(const ITEMIDLIST* item, LPSTR path) {
  // A path of exactly MAX_PATH characters is refused too, as its null would not fit. Unlike the
  // display name, a path is never cut short.
  if (!item || !path || item->path.size() >= MAX_PATH) return FALSE;
  std::memcpy(path, item->path.c_str(), item->path.size() + 1);
  return TRUE;
}
