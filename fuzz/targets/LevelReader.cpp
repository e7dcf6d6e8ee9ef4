// The level reader on any text: a shipped level, a downloaded one, a damaged file. Loading reads
// the records and checks that the board can build them; it may refuse the text with a reason,
// it must not crash, hang or exhaust memory, and a refusal always says why.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "levelformat/LevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto level = tangle::LevelData::Load(fuzz::Text(data, size), &error);
    if (!level && error.empty()) {
        std::fprintf(stderr, "a level was refused without a reason\n");
        std::abort();
    }
    return 0;
}
