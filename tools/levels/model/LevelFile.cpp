/*
 * Turns a level text into a LevelData and back. ParseLevel builds a JSON value, then ReadLevel
 * walks it with small typed readers: a missing key leaves the field's default, a wrong value
 * throws a Fault with its dotted path. ParseLevel catches the Fault and turns it into false plus a
 * message, so callers see no exception for a bad field. WriteLevel uses the same keys the readers
 * look up, so a written level reads back with the same values. The load and save functions add
 * file access around these two.
 */
#include "levels/model/LevelFile.h"

#include <nlohmann/json.hpp>

#include "base/TextFile.h"

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

namespace tangle::levels {
namespace {

using Json = nlohmann::json;
using Ordered = nlohmann::ordered_json;

// A reading fault, carrying the path of the value that was wrong.
struct Fault {
    std::string path;
    std::string message;
};

// A short picture of a value; a list or an object is never written out whole.
std::string Describe(const Json& v) {
    if (v.is_array()) return "a list of " + std::to_string(v.size());
    if (v.is_object()) return "an object";
    if (v.is_string() && v.get_ref<const std::string&>().size() > 40)
        return Json(v.get_ref<const std::string&>().substr(0, 36)).dump() + "...";
    // Quotes and escapes count towards the length: a string of 39 plain characters dumps to 41 and
    // is cut to 37 plus the dots, 40 in all.
    std::string s = v.dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// An empty path stands for the root, so top-level keys get no leading dot: "" and "blocks" give
// "blocks", while "blocks[3].state" and "color" give "blocks[3].state.color".
std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

// Looks a key up exactly (level keys are case-sensitive); null counts as missing.
const Json* Field(const Json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    // Points into the parsed tree, so it is valid only as long as the root value lives unchanged.
    return &*it;
}

// Leaves out untouched when the key is missing, which is how the defaults in the record structs
// survive. A number written as 3.0 is a float to the parser and is refused.
void ReadInt(const Json& obj, const char* key, const std::string& path, int& out) {
    const Json* v = Field(obj, key);
    if (!v) return;
    std::string where = Join(path, key);
    if (!v->is_number_integer()) throw Fault{where, "expected an integer, got " + Describe(*v)};
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each
    // kind is compared in its own type. Converting first would let 18446744073709551615 wrap to -1
    // and pass as a valid int.
    bool fits = v->is_number_unsigned()
                    ? v->get<unsigned long long>() <=
                          static_cast<unsigned long long>(std::numeric_limits<int>::max())
                    : v->get<long long>() >= std::numeric_limits<int>::min() &&
                          v->get<long long>() <= std::numeric_limits<int>::max();
    if (!fits) throw Fault{where, "integer out of range: " + Describe(*v)};
    long long n = v->get<long long>();
    out = static_cast<int>(n);
}

// Accepts only true and false; 0 and 1 are faults, not shorthand. A missing key keeps the default
// already in out.
void ReadBool(const Json& obj, const char* key, const std::string& path, bool& out) {
    const Json* v = Field(obj, key);
    if (!v) return;
    if (!v->is_boolean())
        throw Fault{Join(path, key), "expected true or false, got " + Describe(*v)};
    out = v->get<bool>();
}

// Calls read(element, elementPath) for each entry of a list field.
template <class Fn>
void ReadList(const Json& obj, const char* key, const std::string& path, Fn read) {
    // A missing or null list means read is never called, so the caller's vector stays empty. Null
    // entries inside a list are still passed on, and it is up to read to refuse them.
    const Json* v = Field(obj, key);
    if (!v) return;
    std::string where = Join(path, key);
    if (!v->is_array()) throw Fault{where, "expected a list, got " + Describe(*v)};
    for (size_t i = 0; i < v->size(); ++i)
        read((*v)[i], where + "[" + std::to_string(i) + "]");
}

// Returns the record at key, or nullptr when missing; a non-object is a fault.
const Json* Record(const Json& obj, const char* key, const std::string& path) {
    const Json* v = Field(obj, key);
    if (v && !v->is_object())
        throw Fault{Join(path, key), "expected an object, got " + Describe(*v)};
    return v;
}

// List entries don't go through Record, so each one is checked here. Without it a bare number
// among the blocks would pass as a block full of defaults, because find on a non-object finds
// nothing.
void RequireObject(const Json& v, const std::string& path) {
    if (!v.is_object()) throw Fault{path, "expected an object, got " + Describe(v)};
}

// Each coordinate is optional on its own: {"x": 2} gives (2, 0), and a missing record gives (0,
// 0).
Position ReadPosition(const Json& obj, const char* key, const std::string& path) {
    Position p;
    if (const Json* r = Record(obj, key, path)) {
        std::string where = Join(path, key);
        ReadInt(*r, "x", where, p.x);
        ReadInt(*r, "y", where, p.y);
    }
    return p;
}

// Checks types only, not whether the values make sense together. A block without a state record
// keeps colour 0, so unless its type is a pipe it counts as an obstacle.
BlockData ReadBlock(const Json& v, const std::string& path) {
    RequireObject(v, path);
    BlockData b;
    b.position = ReadPosition(v, "position", path);
    ReadInt(v, "type", path, b.type);
    ReadInt(v, "linkType", path, b.linkType);
    if (const Json* s = Record(v, "state", path)) {
        std::string where = Join(path, "state");
        ReadBool(*s, "isHidden", where, b.state.isHidden);
        ReadBool(*s, "isFrozen", where, b.state.isFrozen);
        ReadBool(*s, "isLocked", where, b.state.isLocked);
        ReadBool(*s, "isKey", where, b.state.isKey);
        ReadInt(*s, "groupID", where, b.state.groupID);
        ReadInt(*s, "color", where, b.state.color);
    }
    b.targetDirection = ReadPosition(v, "targetDirection", path);
    ReadList(v, "attachments", path, [&](const Json& a, const std::string& where) {
        RequireObject(a, where);
        AttachmentData d;
        ReadBool(a, "isHidden", where, d.isHidden);
        ReadBool(a, "isFrozen", where, d.isFrozen);
        ReadBool(a, "isKey", where, d.isKey);
        ReadBool(a, "isLocked", where, d.isLocked);
        ReadInt(a, "groupID", where, d.groupID);
        ReadInt(a, "color", where, d.color);
        b.attachments.push_back(d);
    });
    return b;
}

// The first fault throws out of the whole walk, so a text with several bad values reports only the
// earliest one in reading order. totalBlock is taken as written and not compared with the number
// of blocks.
LevelData ReadLevel(const Json& root) {
    RequireObject(root, "level");
    LevelData level;
    level.gridSize = ReadPosition(root, "gridSize", "");
    ReadInt(root, "totalBlock", "", level.totalBlock);
    ReadList(root, "blocks", "", [&](const Json& v, const std::string& where) {
        level.blocks.push_back(ReadBlock(v, where));
    });
    ReadList(root, "blindQueues", "", [&](const Json& v, const std::string& where) {
        RequireObject(v, where);
        BlindQueueColumn col;
        ReadList(v, "column", where, [&](const Json& q, const std::string& qWhere) {
            RequireObject(q, qWhere);
            QueueItem item;
            ReadInt(q, "groupID", qWhere, item.groupID);
            ReadInt(q, "color", qWhere, item.color);
            ReadBool(q, "isHidden", qWhere, item.isHidden);
            col.column.push_back(item);
        });
        // Added even when it holds no items, so column indices match the positions in the text.
        level.blindQueues.push_back(std::move(col));
    });
    return level;
}

Ordered WritePosition(const Position& p) {
    return Ordered{{"x", p.x}, {"y", p.y}};
}

} // namespace

bool ParseLevel(const std::string& text, LevelData& out, std::string* error) {
    // rfind with position 0 tests the start alone, so a "1|" further inside the text is left as it
    // is.
    std::string body = text.rfind("1|", 0) == 0 ? text.substr(2) : text;
    bool blank = body.find_first_not_of(" \t\r\n") == std::string::npos;
    if (blank) {
        if (error) *error = text.empty() ? "the level text is empty" : "no level after the prefix";
        return false;
    }
    Json root;
    // Returning false from the callback discards values but doesn't stop the parser or throw, so
    // the flag carries the refusal out. The root opens at depth 0, which means 32 nested
    // containers are accepted and the 33rd sets the flag.
    bool tooDeep = false;
    // Refused while parsing, so a deep text never becomes a deep value.
    auto depthLimit = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= MaxLevelDepth)
            tooDeep = true;
        return !tooDeep;
    };
    try {
        root = Json::parse(body, depthLimit);
    } catch (const Json::parse_error& e) {
        if (error) *error = std::string("not valid JSON: ") + e.what();
        return false;
    }
    // Must come before ReadLevel: a discarded root would otherwise be reported as not being an
    // object, hiding the real reason.
    if (tooDeep) {
        if (error)
            *error = "nested deeper than the limit of " + std::to_string(MaxLevelDepth) + " levels";
        return false;
    }
    try {
        // Assigned only after ReadLevel has returned a whole level, so a fault leaves the caller's
        // out as it was.
        out = ReadLevel(root);
    } catch (const Fault& f) {
        if (error) *error = f.path + ": " + f.message;
        return false;
    }
    return true;
}

bool ReadTextFile(const std::string& path, std::string& text, std::string* why) {
    auto read = base::ReadTextFile(path, MaxTextFileBytes, why);
    // On failure text becomes empty instead of keeping its earlier contents.
    text = read.value_or(std::string());
    return read.has_value();
}

bool LoadLevelFile(const std::string& path, LevelData& out, std::string* error) {
    std::string text, why;
    if (!ReadTextFile(path, text, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    std::string fault;
    if (!ParseLevel(text, out, &fault)) {
        if (error) *error = path + ": " + fault;
        return false;
    }
    return true;
}

// The ordered JSON type keeps insertion order, where the plain one would sort keys by name, so the
// order of these statements is the order in the file. The result is a single line without the "1|"
// prefix.
std::string WriteLevel(const LevelData& level) {
    Ordered root;
    root["gridSize"] = WritePosition(level.gridSize);
    root["totalBlock"] = level.totalBlock;
    // Made an array explicitly: a default value is null, and a level without blocks would then be
    // written as null instead of [].
    Ordered blocks = Ordered::array();
    for (const BlockData& b : level.blocks) {
        Ordered block;
        block["position"] = WritePosition(b.position);
        block["type"] = b.type;
        block["linkType"] = b.linkType;
        block["state"] = Ordered{{"isHidden", b.state.isHidden}, {"isFrozen", b.state.isFrozen},
                                 {"isLocked", b.state.isLocked}, {"isKey", b.state.isKey},
                                 {"groupID", b.state.groupID},   {"color", b.state.color}};
        block["targetDirection"] = WritePosition(b.targetDirection);
        Ordered attachments = Ordered::array();
        for (const AttachmentData& a : b.attachments)
            attachments.push_back(Ordered{{"isHidden", a.isHidden},
                                          {"isFrozen", a.isFrozen},
                                          {"isKey", a.isKey},
                                          {"isLocked", a.isLocked},
                                          {"groupID", a.groupID},
                                          {"color", a.color}});
        block["attachments"] = std::move(attachments);
        blocks.push_back(std::move(block));
    }
    root["blocks"] = std::move(blocks);
    Ordered queues = Ordered::array();
    for (const BlindQueueColumn& c : level.blindQueues) {
        Ordered items = Ordered::array();
        for (const QueueItem& q : c.column)
            items.push_back(
                Ordered{{"groupID", q.groupID}, {"color", q.color}, {"isHidden", q.isHidden}});
        // A brace list whose entries are all pairs led by a string becomes an object, here
        // {"column": [...]}.
        queues.push_back(Ordered{{"column", std::move(items)}});
    }
    root["blindQueues"] = std::move(queues);
    return root.dump();
}

bool SaveLevelFile(const std::string& path, const LevelData& level, std::string* error) {
    // Binary mode keeps the final newline a single byte on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << WriteLevel(level) << '\n';
    // Closing flushes the buffer, so a write error may show only now. A failed open also leaves
    // the stream in a failed state, so the single test below covers opening, writing and closing.
    out.close();
    if (!out) {
        if (error) *error = path + ": cannot write the file";
        return false;
    }
    return true;
}

// Three digits is a minimum: 7 gives "level_007.json" and 1234 gives "level_1234.json". The
// longest int needs 22 characters and the terminator, well within the buffer.
std::string LevelFileName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%03d.json", index);
    return name;
}

} // namespace tangle::levels
