/*
 * Filters the walked files by extension and by identity and notes the folders entered, without
 * ever ending the walk.
 */
#include "engine/picture_collector.h"

#include "engine/picture_file.h"

bool CPictureCollector::OnFile(const char* path) {
  if (!IsPictureFile(path)) {
    const std::string extension = MoreFormatsExtension(path);
    if (extension.empty()) return true;
    if (!moreFormats_) {
      ++notShown_[extension];
      return true;
    }
  }
  const Identity* identity = CurrentFileIdentity();
  // A link that leads nowhere has no identity and skips the duplicate test.
  if (identity && !collectedFiles_.Insert(*identity)) return true;  // reached before by another name
  paths_.Add(path);
  return true;
}

void CPictureCollector::OnFolder(const char* path, const char*) { folders_.emplace_back(path); }
