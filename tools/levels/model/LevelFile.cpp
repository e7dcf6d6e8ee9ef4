#include "levels/model/LevelFile.h"

#include <nlohmann/json.hpp>

#include "base/TextFile.h"

#include <cstdio>
#include <fstream>
#include <optional>

namespace tangle::levels {
namespace {

using Ordered = nlohmann::ordered_json;

// A position or a grid size: both are written as x, y.
template <class Pair> Ordered WritePosition(const Pair& p) {
    return Ordered{{"x", p.x}, {"y", p.y}};
}

} // namespace

bool ParseLevel(const std::string& text, LevelData& out, std::string* error) {
    std::string body = LevelData::StripVersionPrefix(text);
    bool blank = body.find_first_not_of(" \t\r\n") == std::string::npos;
    if (blank) {
        if (error) *error = text.empty() ? "the level text is empty" : "no level after the prefix";
        return false;
    }
    std::optional<LevelData> level = LevelData::Parse(body, error);
    if (!level) return false;
    out = std::move(*level);
    return true;
}

bool ReadTextFile(const std::string& path, std::string& text, std::string* why) {
    auto read = base::ReadTextFile(path, MaxTextFileBytes, why);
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

std::string WriteLevel(const LevelData& level) {
    Ordered root;
    root["gridSize"] = WritePosition(level.gridSize);
    root["totalBlock"] = level.totalBlock;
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
        queues.push_back(Ordered{{"column", std::move(items)}});
    }
    root["blindQueues"] = std::move(queues);
    return root.dump();
}

bool SaveLevelFile(const std::string& path, const LevelData& level, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << WriteLevel(level) << '\n';
    out.close();
    if (!out) {
        if (error) *error = path + ": cannot write the file";
        return false;
    }
    return true;
}

std::string LevelFileName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%03d.json", index);
    return name;
}

} // namespace tangle::levels
