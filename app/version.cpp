#include "app/version.h"
namespace vellora {
// VELLORA_VERSION is the project's version, from the build.
const char* VersionText() { return "Vellora " VELLORA_VERSION; }
}  // namespace vellora
