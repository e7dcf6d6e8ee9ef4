// A fresh folder under the system's temporary directory, removed with everything in it when
// the object goes.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace servertest {

struct TempDir {
    std::filesystem::path path;

    explicit TempDir(const std::string& prefix = "tangle-server-test-") {
        std::random_device random;
        path = std::filesystem::temp_directory_path() /
               (prefix + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

} // namespace servertest
