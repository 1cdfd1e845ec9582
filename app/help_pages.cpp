/*
 * Builds two candidate paths from the program file's path and returns the first that is a file,
 * falling back to the first candidate.
 */
#include "app/help_pages.h"

#include "platform/kernel/file_attributes.h"

namespace {

constexpr const char* kStartPage = "index.html";
constexpr const char* kInstalledHelp = "share/vellora/help";

// The folder part of a path: up to, not including, its last slash; empty when there is none.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A folder of that name does not count, nor does a path whose attributes cannot be read.
bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributes(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::string HelpStartPage(const std::string& programFile) {
  const std::string programFolder = FolderOf(programFile);
  const std::string besideProgram = programFolder + "/help/" + kStartPage;
  if (IsFile(besideProgram)) return besideProgram;
  // For /opt/v/bin/vellora this gives /opt/v/share/vellora/help/index.html.
  const std::string installed = FolderOf(programFolder) + "/" + kInstalledHelp + "/" + kStartPage;
  if (IsFile(installed)) return installed;
  return besideProgram;
}
