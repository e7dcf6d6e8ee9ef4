/*
 * Asks the current device on each call and keeps no copy, so the answer follows the device's
 * setting.
 */
#include "app/startup/TangleLegalLocaleProvider.h"

#include "host/device/Device.h"

namespace tangle::startup {

std::string TangleLegalLocaleProvider::GetLegalLocale() const {
    const std::string& culture = host::Device::Current().cultureName;
    return culture.empty() ? "en-US" : culture;
}

} // namespace tangle::startup
