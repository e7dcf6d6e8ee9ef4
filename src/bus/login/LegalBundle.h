// The legal bundle the sign-in screen shows, shared between the bootstrap's tasks and the
// screen (it outlives whichever of them lets go first).
#pragma once

#include <memory>

#include "wire/LegalRecords.h"

namespace Bus {

using LegalBundle = std::shared_ptr<const LoginLegalBundleResponseData>;

} // namespace Bus
