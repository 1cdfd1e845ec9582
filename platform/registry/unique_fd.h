// Internal: the registry's files use the kernel's owned file descriptor.
#pragma once

#include "platform/kernel/unique_fd.h"

namespace platform::registry {

using kernel::UniqueFd;

}  // namespace platform::registry
