#include "levelformat/LevelCheck.h"

#include "levelformat/LevelLimits.h"
#include "levelformat/Palette.h"

namespace tangle {

namespace {

std::string Pair(int x, int y) {
    return '(' + std::to_string(x) + ", " + std::to_string(y) + ")";
}

std::string Entry(const std::string& list, size_t index) {
    return list + "[" + std::to_string(index) + "]";
}

std::string Side(const char* field, int value) {
    if (value >= 1 && value <= LevelLimits::MaxGridSide) return {};
    return std::string("gridSize.") + field + ": " + std::to_string(value) + " is outside 1 to " +
           std::to_string(LevelLimits::MaxGridSide);
}

bool IsBlockType(int type) {
    return type == BlockData::PlainType || type == BlockData::LinkableType ||
           type == BlockData::PipeType;
}

std::string Colour(const std::string& where, int code, bool noneAllowed) {
    if (levelformat::IsColorCode(code) || (noneAllowed && code == 0)) return {};
    return where + ": " + std::to_string(code) + " is not a colour of the palette (2, 4, 8 … 512" +
           (noneAllowed ? ", or 0 for none)" : ")");
}

class Checker {
  public:
    explicit Checker(const LevelData& level) : level_(level), grid_(level.gridSize) {}

    std::string Run() {
        for (const std::string& fault : {Side("x", grid_.x), Side("y", grid_.y)})
            if (!fault.empty()) return fault;
        for (size_t i = 0; i < level_.blocks.size(); ++i)
            if (std::string fault = Block(Entry("blocks", i), level_.blocks[i]); !fault.empty())
                return fault;
        for (size_t c = 0; c < level_.blindQueues.size(); ++c) {
            const auto& column = level_.blindQueues[c].column;
            for (size_t i = 0; i < column.size(); ++i) {
                std::string where = Entry(Entry("blindQueues", c) + ".column", i) + ".color";
                if (std::string fault = Colour(where, column[i].color, false); !fault.empty())
                    return fault;
            }
        }
        return {};
    }

  private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < grid_.x && y < grid_.y; }

    std::string GridText() const {
        return "the " + std::to_string(grid_.x) + " x " + std::to_string(grid_.y) + " grid";
    }

    std::string Block(const std::string& where, const BlockData& block) const {
        const Position p = block.position;
        if (!Inside(p.x, p.y))
            return where + ".position: " + Pair(p.x, p.y) + " is outside " + GridText();
        if (!IsBlockType(block.type))
            return where + ".type: " + std::to_string(block.type) +
                   " is not a block type (0, 1, or 3 for a pipe)";
        // A pipe's own colour means nothing; the rolls it emits have theirs.
        if (!block.IsPipe()) return Colour(where + ".state.color", block.state.color, true);
        const Position facing = block.PipeFacing();
        if (!Inside(p.x + facing.x, p.y + facing.y))
            return where + ".targetDirection: the pipe at " + Pair(p.x, p.y) + " faces " +
                   Pair(facing.x, facing.y) + ", off " + GridText();
        for (size_t i = 0; i < block.attachments.size(); ++i)
            if (std::string fault = Colour(Entry(where + ".attachments", i) + ".color",
                                           block.attachments[i].color, false);
                !fault.empty())
                return fault;
        return {};
    }

    const LevelData& level_;
    const GridSize grid_;
};

} // namespace

std::string CheckLevel(const LevelData& level) {
    return Checker(level).Run();
}

} // namespace tangle
