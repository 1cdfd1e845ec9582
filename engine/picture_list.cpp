#include "engine/picture_list.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "settings/settings.h"
#include "engine/full_path.h"
#include "engine/picture_collector.h"
#include "engine/random_order.h"

namespace {

constexpr std::size_t kShortestFolder = 2;
constexpr std::int32_t kOrderByName = 0;

void CopyIntoEntry(const std::string& path, PictureEntry& entry) {
  const std::size_t length = std::min(path.size(), kPictureEntrySize - 1);
  std::memcpy(entry.path, path.data(), length);
  entry.path[length] = '\0';
}

}  // namespace

CPictureList::CPictureList(const CSettings& settings)
    : pictureSettings_(settings),
      folderCopy_{},
      currentIndex_(static_cast<std::int32_t>(CSettings::ReadSettingDword(settings_names::kPictureIndex, 0))) {}

CPictureList::~CPictureList() = default;

bool CPictureList::ScanFolder(const char* folder) {
  if (!folder || std::strlen(folder) < kShortestFolder) return false;
  std::string resolved;
  // Room for the slash appended below and the terminator.
  if (!ResolveFullPath(folder, resolved, kPictureEntrySize - 1) || ::chdir(resolved.c_str()) != 0) return false;
  if (resolved.back() != '/') resolved += '/';

  CPictureCollector collector;
  collector.OnFolder(resolved.c_str(), nullptr);
  collector.Walk(resolved.c_str(), "*.*");

  const bool rebuilt = !collector.Paths().empty();
  std::vector<PictureEntry> entries;
  if (rebuilt) entries = BuildEntries(collector.Paths());

  std::lock_guard<std::mutex> lock(listLock_);
  if (rebuilt) {
    entries_.swap(entries);
    std::memset(folderCopy_, 0, sizeof folderCopy_);
    std::strncpy(folderCopy_, folder, kPictureEntrySize - 1);
  }
  // Compared unsigned: a negative index is reset as well.
  if (static_cast<std::uint32_t>(currentIndex_.load(std::memory_order_relaxed)) >= entries_.size()) {
    currentIndex_.store(0, std::memory_order_relaxed);
  }
  return rebuilt;  // the old entries, if replaced, are freed after the lock is left
}

std::vector<PictureEntry> CPictureList::BuildEntries(std::vector<std::string>& collected) const {
  std::vector<PictureEntry> entries(collected.size());
  if (pictureSettings_.order == kOrderByName) {
    for (std::size_t i = 0; i < collected.size(); ++i) CopyIntoEntry(collected[i], entries[i]);
  } else {
    const std::vector<std::size_t> order = RandomSelectionOrder(collected.size(), kPictureOrderSeed);
    for (std::size_t i = 0; i < order.size(); ++i) {
      CopyIntoEntry(collected[order[i]], entries[i]);
      std::string().swap(collected[order[i]]);  // the taken path is freed at once
    }
  }
  return entries;
}

std::optional<std::string> CPictureList::NextPicture() { return StepBy(+1); }

std::optional<std::string> CPictureList::PreviousPicture() { return StepBy(-1); }

void CPictureList::AdvanceAfterFailedLoad() { StepBy(+1); }

std::optional<std::string> CPictureList::StepBy(int direction) {
  std::lock_guard<std::mutex> lock(listLock_);
  if (entries_.empty()) return std::nullopt;
  const auto count = static_cast<std::int32_t>(entries_.size());
  std::int32_t index = currentIndex_.load(std::memory_order_relaxed) + direction;
  if (index >= count) index = 0;
  if (index < 0) index = count - 1;
  currentIndex_.store(index, std::memory_order_relaxed);
  return std::string(entries_[static_cast<std::size_t>(index)].path);
}

std::optional<std::string> CPictureList::CurrentPicturePath() const {
  std::lock_guard<std::mutex> lock(listLock_);
  const auto index = static_cast<std::uint32_t>(currentIndex_.load(std::memory_order_relaxed));
  if (index >= entries_.size()) return std::nullopt;
  return std::string(entries_[index].path);
}

bool CPictureList::StorePictureIndex() const {
  return CSettings::WriteSettingDword(settings_names::kPictureIndex, static_cast<DWORD>(CurrentIndex()));
}

std::size_t CPictureList::PictureCount() const {
  std::lock_guard<std::mutex> lock(listLock_);
  return entries_.size();
}

std::string CPictureList::ScannedFolder() const {
  std::lock_guard<std::mutex> lock(listLock_);
  return folderCopy_;
}

std::vector<std::string> CPictureList::Pictures() const {
  std::lock_guard<std::mutex> lock(listLock_);
  std::vector<std::string> paths;
  paths.reserve(entries_.size());
  for (const PictureEntry& entry : entries_) paths.emplace_back(entry.path);
  return paths;
}
