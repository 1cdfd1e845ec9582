// A setting of our own, beyond the design: "More Formats" (dword under the settings key). 1 lists
// today's picture files too (.jpeg, .webp, .svg ...); 0, the default, keeps the design's ten
// extensions. Read where it is used (each scan of the folder), so no other part depends on it.
#pragma once

#include "settings/settings.h"

namespace settings_names {
inline constexpr const char* kMoreFormats = "More Formats";
}  // namespace settings_names

inline bool MoreFormatsOn() { return CSettings::ReadSettingDword(settings_names::kMoreFormats, 0) != 0; }
inline bool StoreMoreFormats(bool on) { return CSettings::WriteSettingDword(settings_names::kMoreFormats, on ? 1 : 0); }
