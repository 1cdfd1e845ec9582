// The line that tells a user which picture files the list passed over, and why.
#pragma once

#include <cstddef>
#include <map>
#include <string>

// "312 files not shown: .jpeg 280, .webp 20, .heic 12; set "More Formats" to 1 to show them":
// the extensions by count, the largest first (then by name). Empty when nothing was passed over.
std::string NotShownLine(const std::map<std::string, std::size_t>& countsByExtension);
