#include "app/version.h"
namespace vellora {
const char* VersionText() { return "Vellora 0.1"; }
}  // namespace vellora
