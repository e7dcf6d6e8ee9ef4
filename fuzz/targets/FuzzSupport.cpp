/*
 * Makes one uniquely named folder on the first ScratchDir call and removes it when the function's
 * static is destroyed.
 */
#include "FuzzSupport.h"

#include <cstdlib>
#include <stdexcept>

namespace fuzz {

namespace {

struct Scratch {
    std::filesystem::path path;
    Scratch() {
        // mkdtemp overwrites the X's in place, so the pattern must be writable.
        std::string pattern = (std::filesystem::temp_directory_path() / "tangle-fuzz-XXXXXX");
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
        path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

std::filesystem::path ScratchDir() {
    static Scratch scratch;
    return scratch.path;
}

} // namespace fuzz
