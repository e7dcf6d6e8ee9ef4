/*
 * Turns an exception caught by Guarded into one error line naming the call and the owning object,
 * with "<engine>" standing in without a component or object.
 */
#include "host/engine/Guarded.h"

#include <string>

#include "host/Log.h"
#include "host/objects/GameObject.h"

namespace host {

void LogEscapedException(const char* what, const Component* source, const char* message) {
    std::string owner =
        source && source->gameObject() ? source->gameObject()->name() : std::string("<engine>");
    // A null message selects the unknown-exception wording.
    if (message)
        Log::Error(std::string("Exception in ") + what + " of " + owner + ": " + message);
    else
        Log::Error(std::string("Unknown exception in ") + what + " of " + owner);
}

} // namespace host
