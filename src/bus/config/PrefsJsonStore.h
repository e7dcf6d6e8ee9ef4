// One JSON record under one preference key, read and written through the record mechanism.
// A key that is empty, null or holds text that does not read as the record gives a new
// empty record, silently: stored state that went bad is replaced, never fatal.
#pragma once

#include <string>

#include "host/store/Prefs.h"
#include "wire/Record.h"

namespace Bus {

class PrefsJsonStore {
  public:
    template <Record T> static T Load(const std::string& key) {
        std::string text = host::PlayerPrefs::GetString(key, "");
        if (text.empty()) return T{};
        auto result = ReadJson<T>(text);
        return result.value ? std::move(*result.value) : T{};
    }

    template <Record T> static void Save(const std::string& key, const T& data) {
        host::PlayerPrefs::SetString(key, WriteJson(data));
    }
};

} // namespace Bus
