/*
 * Gives the program's name and the declaration of its version text.
 */
#pragma once
namespace vellora {
inline constexpr const char* kProgramName = "Vellora";
const char* VersionText();
}  // namespace vellora
