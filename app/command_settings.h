// The settings as the command tool reads and changes them while a show runs, on the main
// thread. Each setting travels as a named field (platform/user/message_fields.h) whose value
// is "<registry type>:<data in hexadecimal>", the bytes the registry would hold.
//   RunningSettingsFields: what the show runs with now (the options as the next Apply would
//   store them, the picture index of the list);
//   ApplyCommandSettings: the values go through the options sheet's Apply (the same stores,
//   the same commands to the show, in the same order); "Asked" and "Disable Me" are stored and
//   taken as the question's answer would be. "PID" belongs to the running show and is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class CSettings;
class COptionsHost;
class CPictureList;

struct TypedValue {
  DWORD type = 0;
  std::vector<BYTE> data;
};
std::string EncodeTypedValue(const TypedValue& value);
std::optional<TypedValue> DecodeTypedValue(const std::string& text);

std::string RunningSettingsFields(const CSettings& settings, const CPictureList* list);

// "applied", or "refused <reason>" with nothing changed.
std::string ApplyCommandSettings(CSettings& settings, COptionsHost& host, const std::string& fieldsWord);
