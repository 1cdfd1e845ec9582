// The picture list of the wallpaper object: the picture files of the configured folder
// (subfolders included) in the configured order, the current index into them, and the
// operations that rebuild the list and step through it. The wallpaper object derives from
// it, so these are its first members and its first three virtual operations.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/picture_list_paths.h"
#include "engine/random_order.h"
#include "platform/crt/folder_watch.h"
#include "platform/wintypes.h"

class CSettings;

// The platform's path limit: a listed path has at most 259 bytes (the walk never collects a
// longer one), and the folder copy is kept in a buffer of this size.
inline constexpr std::size_t kPictureEntrySize = 260;

class CPictureList {
 public:
  // Empty list; the current index starts at the stored "PID" (0 when it is missing).
  explicit CPictureList(const CSettings& settings);
  CPictureList(const CPictureList&) = delete;
  CPictureList& operator=(const CPictureList&) = delete;

  // Rebuilds the list from the picture files below `folder`, in the order of the setting
  // `order` (0 By Name: the file system's listing order; otherwise Random). True when at
  // least one picture was found; otherwise the previous list stays in force.
  virtual bool ScanFolder(const char* folder);
  // Step the current index back or on (wrapping); the path now current, none when empty.
  virtual std::optional<std::string> PreviousPicture();
  virtual std::optional<std::string> NextPicture();
  virtual ~CPictureList();

  // When the folder of the last scan (or a folder below it) changed and has been quiet for a
  // moment, scans it again, keeping the current picture current when it is still there. A
  // folder that was empty at the last scan is watched too. True when it scanned.
  bool RescanIfFolderChanged();

  // The step after a picture failed to load: the same as NextPicture.
  void AdvanceAfterFailedLoad();
  // A copy of the path at the current index, taken under the list lock; none when the
  // index is not inside the list. A rebuild on another thread never frees it underneath.
  std::optional<std::string> CurrentPicturePath() const;
  // Stores the current index as "PID" (after a picture loaded).
  bool StorePictureIndex() const;

  std::int32_t CurrentIndex() const { return currentIndex_.load(std::memory_order_relaxed); }
  std::size_t PictureCount() const;
  // The folder as passed to the last successful rebuild (empty before one).
  std::string ScannedFolder() const;
  // What the last scan passed over ("12 files not shown: .webp 12; ..."), empty when nothing.
  std::string NotShown() const;
  // A copy of every entry, in list order.
  std::vector<std::string> Pictures() const;

 protected:
  const CSettings& PictureSettings() const { return pictureSettings_; }

 private:
  // The list order over the collected paths: none (collection order) for By Name, else the
  // random selection's order of collection indexes.
  CPictureOrder BuildOrder(std::size_t count) const;
  // The path at list position `position`, under the list lock.
  const char* EntryAt(std::size_t position) const;
  std::optional<std::string> StepBy(int direction);
  // Says on standard error what a scan passed over and keeps it for NotShown.
  void ReportNotShown(std::string line);
  // ScanFolder after the folder was resolved.
  bool ScanResolvedFolder(const std::string& folder, std::string resolved);
  // Makes the entry `path` current when the list holds it.
  void MakeCurrent(const std::string& path);

  const CSettings& pictureSettings_;
  mutable std::mutex listLock_;  // guards the entries and the folder copy
  char folderCopy_[kPictureEntrySize];
  CPictureListPaths entries_;         // in collection order
  CPictureOrder order_;  // list position -> collection index; empty: the same
  std::atomic<std::int32_t> currentIndex_;
  platform::files::FolderWatch folderWatch_;  // the folders of the last scan that resolved
  mutable std::mutex notShownLock_;  // guards notShown_
  std::string notShown_;
  struct WatchedFolder {
    std::string asPassed;
    std::string resolved;
  };
  std::mutex watchedFolderLock_;  // guards watchedFolder_
  WatchedFolder watchedFolder_;   // the folder of that scan
};
