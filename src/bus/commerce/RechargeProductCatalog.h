// RechargeProductCatalog: the products the game sells, read once per engine from the packaged
// file "Config/RechargeProductCatalog", cleaned (entries without a key dropped, missing ids
// made "", fallback price slots defaulted to the slot) and ordered by SortOrder, then Key,
// stably. Lookups see only enabled products; duplicates stay and the first one wins. A missing
// or malformed file leaves an empty catalogue and one log line; nothing throws.
#pragma once

#include <string>
#include <vector>

#include "bus/commerce/RechargeProductDefinition.h"
#include "host/engine/EngineFwd.h"

namespace Bus {

class RechargeProductCatalog {
  public:
    static constexpr const char* ResourcePath = "Config/RechargeProductCatalog";

    // The current engine's catalogue, loaded on first use; the file is not read again.
    static const RechargeProductCatalog& Instance();
    static const RechargeProductCatalog& Of(host::Engine& engine);

    // A catalogue from a file's text (what Instance loads); logs as loading does.
    static RechargeProductCatalog FromText(const std::optional<std::string>& text);
    static std::vector<RechargeProductDefinition>
    SanitizeDefinitions(std::vector<std::optional<RechargeProductDefinition>> products);

    // The enabled products in catalogue order (pointers into this catalogue).
    std::vector<const RechargeProductDefinition*> AllProducts() const;
    const RechargeProductDefinition* GetProduct(RechargeType rechargeType, int slotId) const;
    // The first enabled product whose product id or key equals the given one, ignoring case;
    // an empty argument takes no part.
    const RechargeProductDefinition*
    FindDefinitionByKeyOrProductId(const std::string& productKey,
                                   const std::string& productId) const;

    // Every accepted entry, enabled or not.
    const std::vector<RechargeProductDefinition>& Definitions() const { return definitions; }

  private:
    std::vector<RechargeProductDefinition> definitions;
};

} // namespace Bus
