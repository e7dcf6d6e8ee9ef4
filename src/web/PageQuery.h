// The page address's query ("?dev&level=40"), read by name.
#pragma once

#include <string>

namespace tangle::web {

class PageQuery {
  public:
    static bool Has(const std::string& name);
    // The parameter as a whole number, or `otherwise` when it is absent or not one.
    static int Int(const std::string& name, int otherwise);
};

} // namespace tangle::web
