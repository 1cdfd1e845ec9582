// What each setting takes on the command line, checked before anything is stored: a value out
// of its range, a folder that is not there, an effect that does not exist is refused with the
// value and what is allowed, and nothing is stored.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

// One registry value to store.
struct SettingWrite {
  std::string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// The setting names, in the order `list` prints them.
std::vector<std::string> SettingNames();
bool IsSettingName(const std::string& name);

// The values that `set NAME TEXT` stores (friendly forms store more than one: "Interval 90s"
// sets "Interval" and "Time"), or an empty optional with the reason in `error`.
// `storedUnit` is the "Time" stored now, which a bare "Interval" number counts in.
std::optional<std::vector<SettingWrite>> ParseSetting(const std::string& name, const std::string& text,
                                                      DWORD storedUnit, DWORD storedOptions, std::string* error);

// A stored value as `get` prints it ("TransitionTypes" by the effects' names: `count` of them).
std::string FormatSetting(const std::string& name, const std::vector<BYTE>& data, DWORD type, DWORD transitionCount);
