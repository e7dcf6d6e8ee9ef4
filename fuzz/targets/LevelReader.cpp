// The level reader on any text: a shipped level, a downloaded one, a damaged file. Reading may
// refuse the text; it must not crash, hang or exhaust memory.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "game/board/level/LevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = tangle::LevelData::StripVersionPrefix(fuzz::Text(data, size));
    auto level = tangle::LevelData::Parse(text);
    if (level) {
        // Touch what the board builder reads first, as a reader of the records would.
        size_t items = 0;
        for (const auto& column : level->blindQueues)
            items += column.column.size();
        (void)items;
    }
    return 0;
}
