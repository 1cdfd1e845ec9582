#include "engine/picture_collector.h"

#include "engine/picture_file.h"

bool CPictureCollector::OnFile(const char* path) {
  if (IsPictureFile(path)) paths_.Add(path);
  return true;
}
