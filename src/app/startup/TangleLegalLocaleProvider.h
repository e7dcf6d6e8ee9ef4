// TangleLegalLocaleProvider: the legal documents are asked for in the device's interface
// culture ("en-US" when it has none).
#pragma once

#include "bus/bootstrap/OnlineServices.h"

namespace tangle::startup {

class TangleLegalLocaleProvider final : public Bus::ILegalLocaleProvider {
  public:
    std::string GetLegalLocale() const override;
};

} // namespace tangle::startup
