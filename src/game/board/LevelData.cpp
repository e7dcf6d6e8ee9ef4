/*
 * Turns level text in JSON into a LevelData, or into nothing when the text is malformed or a value
 * has the wrong type. Parse checks the root and then descends through the ReadFields overloads,
 * with Read, ReadRecord and ReadList handling single values, nested objects and arrays. A missing
 * or null field leaves the default in place, while a wrong type throws WrongType, which Parse
 * catches.
 */
#include "game/board/LevelData.h"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace tangle {

namespace {

using nlohmann::json;

// Carries no detail, as it only unwinds the nested readers back to Parse.
struct WrongType {};

// A present, non-null value under key, or nullptr.
const json* Field(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

void Read(const json& object, const char* key, int& out) {
    const json* v = Field(object, key);
    if (!v) return;
    if (!v->is_number_integer()) throw WrongType{};
    // An unsigned value above the signed range is capped first, since 18446744073709551615 would
    // otherwise convert to -1 and pass the check below. Capped, it is still far above the int
    // range and is rejected.
    std::int64_t n = v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX)
                         ? std::numeric_limits<std::int64_t>::max()
                         : v->get<std::int64_t>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw WrongType{};
    out = int(n);
}

void Read(const json& object, const char* key, bool& out) {
    const json* v = Field(object, key);
    if (!v) return;
    if (!v->is_boolean()) throw WrongType{};
    out = v->get<bool>();
}

const json* Record(const json& object, const char* key) {
    const json* v = Field(object, key);
    if (v && !v->is_object()) throw WrongType{};
    return v;
}

// The templates below choose among these overloads by the type of the record, so the declarations
// must come before them.
void ReadFields(const json& j, GridSize& g);
void ReadFields(const json& j, Position& p);
void ReadFields(const json& j, BlockState& s);
void ReadFields(const json& j, AttachmentData& a);
void ReadFields(const json& j, QueueItem& q);
void ReadFields(const json& j, BlockData& b);
void ReadFields(const json& j, BlindQueueColumn& c);

template <class T> void ReadRecord(const json& object, const char* key, T& out) {
    if (const json* v = Record(object, key)) ReadFields(*v, out);
}

template <class T> void ReadList(const json& object, const char* key, std::vector<T>& out) {
    const json* v = Field(object, key);
    if (!v) return;
    if (!v->is_array()) throw WrongType{};
    out.reserve(v->size());
    for (const json& element : *v) {
        // A null element is allowed and becomes an item with default values, so the later elements
        // keep their positions in the list.
        if (!element.is_object() && !element.is_null()) throw WrongType{};
        T item;
        if (element.is_object()) ReadFields(element, item);
        out.push_back(std::move(item));
    }
}

void ReadFields(const json& j, GridSize& g) {
    Read(j, "x", g.x);
    Read(j, "y", g.y);
}

void ReadFields(const json& j, Position& p) {
    Read(j, "x", p.x);
    Read(j, "y", p.y);
}

void ReadFields(const json& j, BlockState& s) {
    Read(j, "isHidden", s.isHidden);
    Read(j, "isFrozen", s.isFrozen);
    Read(j, "isLocked", s.isLocked);
    Read(j, "isKey", s.isKey);
    Read(j, "groupID", s.groupID);
    Read(j, "color", s.color);
}

void ReadFields(const json& j, AttachmentData& a) {
    Read(j, "isHidden", a.isHidden);
    Read(j, "isFrozen", a.isFrozen);
    Read(j, "isKey", a.isKey);
    Read(j, "isLocked", a.isLocked);
    Read(j, "groupID", a.groupID);
    Read(j, "color", a.color);
}

void ReadFields(const json& j, QueueItem& q) {
    Read(j, "groupID", q.groupID);
    Read(j, "color", q.color);
    Read(j, "isHidden", q.isHidden);
}

void ReadFields(const json& j, BlockData& b) {
    ReadRecord(j, "position", b.position);
    Read(j, "type", b.type);
    Read(j, "linkType", b.linkType);
    ReadRecord(j, "state", b.state);
    ReadRecord(j, "targetDirection", b.targetDirection);
    ReadList(j, "attachments", b.attachments);
}

void ReadFields(const json& j, BlindQueueColumn& c) {
    ReadList(j, "column", c.column);
}

void ReadFields(const json& j, LevelData& level) {
    ReadRecord(j, "gridSize", level.gridSize);
    Read(j, "totalBlock", level.totalBlock);
    ReadList(j, "blocks", level.blocks);
    ReadList(j, "blindQueues", level.blindQueues);
}

} // namespace

std::optional<LevelData> LevelData::Parse(const std::string& text) {
    // With exceptions off, malformed text yields a discarded value, which the next line tests
    // along with a root that is not an object.
    json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    LevelData level;
    try {
        ReadFields(root, level);
    } catch (const WrongType&) {
        // The partly filled level is dropped, so a caller gets a whole level or none.
        return std::nullopt;
    }
    return level;
}

// Removes the prefix once, and only at the start; text shorter than the prefix compares unequal
// and comes back unchanged. Parse does not call this itself.
std::string LevelData::StripVersionPrefix(const std::string& text) {
    const std::string prefix = VersionPrefix;
    if (text.compare(0, prefix.size(), prefix) == 0) return text.substr(prefix.size());
    return text;
}

} // namespace tangle
