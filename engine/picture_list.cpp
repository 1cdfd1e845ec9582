/*
 * Holds the picture paths, the order they are shown in and the current index. A scan walks the
 * folder and builds the order without the list lock, then swaps both in under it; stepping and
 * reading take the same lock, so they see paths and order that belong together. A settled folder
 * change runs the same scan again and then looks up the current picture by its path.
 */
#include "engine/picture_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "settings/settings.h"
#include "settings/more_formats.h"
#include "engine/full_path.h"
#include "engine/picture_collector.h"
#include "engine/picture_list_report.h"
#include "engine/random_order.h"
#include "platform/crt/current_folder.h"

namespace {

constexpr std::size_t kShortestFolder = 2;
constexpr std::int32_t kOrderByName = 0;
// A changed folder is scanned again once it has been quiet this long, or after this long of
// steady change (a long copy is then taken in steps).
constexpr auto kQuietBeforeRescan = std::chrono::seconds(1);
constexpr auto kLongestChangeBeforeRescan = std::chrono::seconds(10);

}  // namespace

// The stored index may not fit the folder; ScanResolvedFolder resets it once the number of
// pictures is known.
CPictureList::CPictureList(const CSettings& settings)
    : pictureSettings_(settings),
      folderCopy_{},
      currentIndex_(static_cast<std::int32_t>(CSettings::ReadSettingDword(settings_names::kPictureIndex, 0))),
      folderWatch_(kQuietBeforeRescan, kLongestChangeBeforeRescan) {}

CPictureList::~CPictureList() = default;

bool CPictureList::ScanFolder(const char* folder) {
  // A name of one character, such as "/" or ".", is refused.
  if (!folder || std::strlen(folder) < kShortestFolder) return false;
  std::string resolved;
  // Room for the slash appended below and the terminator.
  if (!ResolveFullPath(folder, resolved, kPictureEntrySize - 1)) return false;
  return ScanResolvedFolder(folder, resolved);
}

bool CPictureList::ScanResolvedFolder(const std::string& folder, std::string resolved) {
  // A folder that cannot be entered ends the scan before the list, the index or the watch is
  // touched.
  if (!platform::files::EnterFolder(resolved)) return false;
  if (resolved.back() != '/') resolved += '/';

  CPictureCollector collector(MoreFormatsOn());
  // Walk reports only subfolders to OnFolder, so the root is added by hand; without this it would
  // not be watched.
  collector.OnFolder(resolved.c_str(), nullptr);
  collector.Walk(resolved.c_str(), "*.*");
  // The watch is set even when no picture was found, so that one arriving later is noticed.
  folderWatch_.WatchFolders(collector.Folders());
  {
    std::lock_guard<std::mutex> watched(watchedFolderLock_);
    watchedFolder_ = WatchedFolder{folder, resolved};
  }

  ReportNotShown(NotShownLine(collector.NotShown()));

  // A scan without pictures answers false and leaves the old paths, order and folder name in
  // place.
  const bool rebuilt = !collector.Paths().Empty();
  CPictureOrder order;
  if (rebuilt) order = BuildOrder(collector.Paths().Count());

  std::lock_guard<std::mutex> lock(listLock_);
  if (rebuilt) {
    entries_.Swap(collector.Paths());  // the old paths go with the collector, after the lock
    // Must change under the same lock as the paths: EntryAt uses the values of order_ as positions
    // in entries_, and an order for another count could point past the end.
    order_.swap(order);
    std::memset(folderCopy_, 0, sizeof folderCopy_);
    // The cleared buffer supplies the terminator, since at most one byte less than its size is
    // copied.
    std::strncpy(folderCopy_, folder.c_str(), kPictureEntrySize - 1);
  }
  // Compared unsigned: a negative index is reset as well.
  if (static_cast<std::uint32_t>(currentIndex_.load(std::memory_order_relaxed)) >= entries_.Count()) {
    currentIndex_.store(0, std::memory_order_relaxed);
  }
  return rebuilt;
}

void CPictureList::ReportNotShown(std::string line) {
  if (!line.empty()) std::fprintf(stderr, "vellora: %s\n", line.c_str());
  std::lock_guard<std::mutex> guard(notShownLock_);
  // Moved only after printing. An empty line replaces the earlier one, so an old report does not
  // linger.
  notShown_ = std::move(line);
}

std::string CPictureList::NotShown() const {
  std::lock_guard<std::mutex> guard(notShownLock_);
  return notShown_;
}

bool CPictureList::RescanIfFolderChanged() {
  if (!folderWatch_.TakeSettledChange(platform::files::FolderWatch::Clock::now())) return false;
  WatchedFolder watched;
  {
    std::lock_guard<std::mutex> guard(watchedFolderLock_);
    // Copied out because ScanResolvedFolder takes this lock itself, and locking a std::mutex twice
    // in one thread is not allowed.
    watched = watchedFolder_;
  }
  // Read before the scan: files added or removed shift the positions, so the same index may name
  // another picture afterwards.
  const std::optional<std::string> current = CurrentPicturePath();
  // The resolved form: a relative folder was taken against the current folder of that scan.
  ScanResolvedFolder(watched.asPassed, watched.resolved);
  if (current) MakeCurrent(*current);
  return true;
}

// When the path is no longer in the list, the index stays as the scan left it.
void CPictureList::MakeCurrent(const std::string& path) {
  std::lock_guard<std::mutex> lock(listLock_);
  for (std::size_t position = 0; position < entries_.Count(); ++position) {
    if (path == EntryAt(position)) {
      currentIndex_.store(static_cast<std::int32_t>(position), std::memory_order_relaxed);
      return;
    }
  }
}

CPictureOrder CPictureList::BuildOrder(std::size_t count) const {
  // An empty order stands for the order in which the walk found the files; EntryAt then uses the
  // position directly.
  if (pictureSettings_.order == kOrderByName) return {};
  return RandomSelectionOrder(count, kPictureOrderSeed);
}

// Callers hold listLock_, pass a position below the count and finish with the pointer before they
// release the lock.
const char* CPictureList::EntryAt(std::size_t position) const {
  return entries_.At(order_.empty() ? position : order_[position]);
}

std::optional<std::string> CPictureList::NextPicture() { return StepBy(+1); }

std::optional<std::string> CPictureList::PreviousPicture() { return StepBy(-1); }

// Moves the index past the picture that failed, so the next request does not meet it again at
// once.
void CPictureList::AdvanceAfterFailedLoad() { StepBy(+1); }

std::optional<std::string> CPictureList::StepBy(int direction) {
  std::lock_guard<std::mutex> lock(listLock_);
  if (entries_.Empty()) return std::nullopt;
  const auto count = static_cast<std::int32_t>(entries_.Count());
  std::int32_t index = currentIndex_.load(std::memory_order_relaxed) + direction;
  // Wraps at both ends: with 5 pictures, 4 + 1 becomes 0 and 0 - 1 becomes 4.
  if (index >= count) index = 0;
  if (index < 0) index = count - 1;
  currentIndex_.store(index, std::memory_order_relaxed);
  return std::string(EntryAt(static_cast<std::size_t>(index)));
}

std::optional<std::string> CPictureList::CurrentPicturePath() const {
  std::lock_guard<std::mutex> lock(listLock_);
  // A negative index turns into a large unsigned value and fails the range test below, as does any
  // index into an empty list.
  const auto index = static_cast<std::uint32_t>(currentIndex_.load(std::memory_order_relaxed));
  if (index >= entries_.Count()) return std::nullopt;
  return std::string(EntryAt(index));
}

bool CPictureList::StorePictureIndex() const {
  return CSettings::WriteSettingDword(settings_names::kPictureIndex, static_cast<DWORD>(CurrentIndex()));
}

std::size_t CPictureList::PictureCount() const {
  std::lock_guard<std::mutex> lock(listLock_);
  return entries_.Count();
}

// The folder as it was passed to the last scan that found pictures, not its resolved form.
std::string CPictureList::ScannedFolder() const {
  std::lock_guard<std::mutex> lock(listLock_);
  return folderCopy_;
}

std::vector<std::string> CPictureList::Pictures() const {
  std::lock_guard<std::mutex> lock(listLock_);
  std::vector<std::string> paths;
  paths.reserve(entries_.Count());
  // Goes through EntryAt, so the paths come out in showing order and positions match the current
  // index.
  for (std::size_t i = 0; i < entries_.Count(); ++i) paths.emplace_back(EntryAt(i));
  return paths;
}
