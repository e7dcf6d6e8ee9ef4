// What the fuzz targets share: the input as text, and a private folder for the files a target
// writes (a store, a database), made once per process and removed at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A fresh folder under the temporary directory, the same for every call in this process.
std::filesystem::path ScratchDir();

} // namespace fuzz
