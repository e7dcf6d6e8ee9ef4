// ConfigCtrl: the online layer's fixed table of English texts, looked up by the keys of
// CustomLanguageKey. The table is compiled in and never changes; a key that is not in it comes
// back unchanged so a missing text shows as its key.
#pragma once

#include <string>
#include <unordered_map>

namespace Bus {

class ConfigCtrl {
  public:
    static const std::unordered_map<std::string, std::string>& TextMap();
    static std::string GetStringByKey(const std::string& key);
};

} // namespace Bus
