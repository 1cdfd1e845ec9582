// Holds a critical section (the wallpaper lock or the display lock) for one scope; a null
// section is not taken.
#pragma once

#include "platform/kernel/kernel.h"

class CriticalSectionScope {
 public:
  explicit CriticalSectionScope(CRITICAL_SECTION* section) : section_(section) {
    if (section_) EnterCriticalSection(section_);
  }
  ~CriticalSectionScope() {
    if (section_) LeaveCriticalSection(section_);
  }
  CriticalSectionScope(const CriticalSectionScope&) = delete;
  CriticalSectionScope& operator=(const CriticalSectionScope&) = delete;

 private:
  CRITICAL_SECTION* section_;
};
