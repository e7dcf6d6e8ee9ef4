// The preference store opening a file of any content (a truncated, damaged or foreign
// prefs.db): it opens it or refuses it with a message; it must not crash, and what it opens
// must read and write.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "FuzzSupport.h"
#include "host/store/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    fs::path dir = fuzz::ScratchDir() / "prefs";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    fs::path file = dir / host::PreferenceStore::FileName;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::string error;
    if (auto store = host::PreferenceStore::OpenFile(file, &error)) {
        store->GetInt("level");
        store->GetString("auth_token");
        store->SetInt("level", 3);
        store->DeleteKey("coins");
    }
    return 0;
}
