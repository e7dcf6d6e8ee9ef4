/*
 * Turns a board cell into an object name and back, so that pieces can be found through the engine
 * by name. CellName and ParseCellName must agree on the form prefix_x_y.
 */
#include "game/board/build/BoardNames.h"

#include <charconv>

#include "host/engine/Engine.h"

namespace tangle {

namespace {

std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    // std::from_chars does not accept a leading plus sign, so it is removed here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "3a", an empty text and an overflowing value are all
    // refused.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

} // namespace

std::string CellName(const char* prefix, int x, int y) {
    std::string name = prefix;
    name += '_';
    name += std::to_string(x);
    name += '_';
    name += std::to_string(y);
    return name;
}

std::optional<Cell> ParseCellName(const std::string& name) {
    std::string_view view = name;
    size_t first = view.find('_');
    if (first == std::string_view::npos) return std::nullopt;
    size_t second = view.find('_', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    // Text after a third underscore is ignored, so "P_2_3_z" gives cell (2, 3). The prefix itself
    // must hold no underscore.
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
