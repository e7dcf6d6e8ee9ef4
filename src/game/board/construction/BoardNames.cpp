/*
 * Turns a cell into an object name and back, and asks the engine for such names to tell whether a
 * cell is taken.
 */
#include "game/board/construction/BoardNames.h"

#include <charconv>
#include <cstring>

#include "host/engine/Engine.h"

namespace tangle {

namespace {

std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    // from_chars takes a minus sign but no plus, so one leading plus is dropped first: "+3" reads
    // as 3. Leftover characters, as in "3a", or a value too large for int give nothing.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

} // namespace

std::string CellName(const char* prefix, int x, int y) {
    // The digits written in place, so the name is made without temporaries.
    char xs[16], ys[16];
    // A 32-bit int needs at most 11 characters, as in "-2147483648", so 16 are enough and the
    // conversion's error code needs no check.
    char* xEnd = std::to_chars(xs, xs + sizeof xs, x).ptr;
    char* yEnd = std::to_chars(ys, ys + sizeof ys, y).ptr;
    std::string name;
    name.reserve(std::strlen(prefix) + size_t(xEnd - xs) + size_t(yEnd - ys) + 2);
    name.append(prefix).append(1, '_').append(xs, xEnd).append(1, '_').append(ys, yEnd);
    return name;
}

std::optional<Cell> ParseCellName(const std::string& name) {
    std::string_view view = name;
    size_t first = view.find('_');
    if (first == std::string_view::npos) return std::nullopt;
    size_t second = view.find('_', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    // A third underscore ends the y part: "Roll_3_4_b" and "Roll_3_4" both give (3, 4). The prefix
    // itself is not checked.
    size_t third = view.find('_', second + 1);
    auto x = ParseInt(view.substr(first + 1, second - first - 1));
    auto y = ParseInt(view.substr(
        second + 1, third == std::string_view::npos ? std::string_view::npos : third - second - 1));
    if (!x || !y) return std::nullopt;
    return Cell{*x, *y};
}

bool IsCellOccupied(const host::Engine& engine, int x, int y) {
    return engine.Find(CellName(RollPrefix, x, y)) || engine.Find(CellName(ObstaclePrefix, x, y)) ||
           engine.Find(CellName(PipePrefix, x, y));
}

} // namespace tangle
