/*
 * Resolves a folder name purely as text: a relative path is put behind the current folder, split
 * at the slashes, folded and joined again.
 */
#include "engine/full_path.h"


#include <vector>

#include "platform/crt/current_folder.h"

namespace {

// For "/a//b/./../c" the steps are a, b, then b is removed, then c. A ".." at the root is dropped.
std::vector<std::string> FoldSteps(const std::string& path) {
  std::vector<std::string> steps;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string step = path.substr(start, end - start);
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    start = end + 1;
  }
  return steps;
}

}  // namespace

bool ResolveFullPath(const char* path, std::string& resolved, std::size_t limit) {
  std::string full = path ? path : "";
  // A null or empty path becomes the current folder with a closing slash.
  if (full.empty() || full.front() != '/') {
    std::string current;
    if (!platform::files::CurrentFolder(current)) return false;
    full = current + '/' + full;
  }
  const bool endsWithSlash = full.back() == '/';
  std::string folded;
  for (const std::string& step : FoldSteps(full)) folded += '/' + step;
  // The root folds to no steps at all and still has to be "/".
  if (folded.empty() || endsWithSlash) folded += '/';
  // On failure `resolved` keeps its old value.
  if (folded.size() + 1 > limit) return false;
  resolved = folded;
  return true;
}
