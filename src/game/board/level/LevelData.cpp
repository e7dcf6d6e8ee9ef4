#include "game/board/level/LevelData.h"

#include "game/board/level/JsonScanner.h"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace tangle {

namespace {

// Reads a level text straight into the records, without building a document first: level
// texts are large and read on every level start. Each record type names its fields; a value
// of the wrong type for a known field fails the whole read, unknown keys are skipped.
enum class Rec { Level, Grid, Position, State, Attachment, Block, Column, QueueItem };

struct Expect {
    enum Kind { Skip, Int, Bool, Object, Array } kind = Skip;
    void* target = nullptr; // int*, bool*, a record, or a list
    Rec rec = Rec::Level;   // the record, or the list's element
};

template <class T> Expect ListOf(std::vector<T>& list, Rec element) {
    list.clear(); // a repeated key replaces the list
    return {Expect::Array, &list, element};
}

// A block's state and a pipe's attachment share their keys.
template <class T> Expect FlagsField(T& r, const std::string& key) {
    for (auto [name, flag] : {std::pair{"isHidden", &r.isHidden},
                              {"isFrozen", &r.isFrozen},
                              {"isLocked", &r.isLocked},
                              {"isKey", &r.isKey}})
        if (key == name) return {Expect::Bool, flag};
    if (key == "groupID") return {Expect::Int, &r.groupID};
    if (key == "color") return {Expect::Int, &r.color};
    return {};
}

Expect Field(Rec rec, void* target, const std::string& key) {
    auto i = [](int& v) { return Expect{Expect::Int, &v}; };
    auto b = [](bool& v) { return Expect{Expect::Bool, &v}; };
    auto o = [](auto& v, Rec r) { return Expect{Expect::Object, &v, r}; };
    switch (rec) {
    case Rec::Level: {
        auto& l = *static_cast<LevelData*>(target);
        if (key == "gridSize") return o(l.gridSize, Rec::Grid);
        if (key == "totalBlock") return i(l.totalBlock);
        if (key == "blocks") return ListOf(l.blocks, Rec::Block);
        if (key == "blindQueues") return ListOf(l.blindQueues, Rec::Column);
        break;
    }
    case Rec::Grid: {
        auto& g = *static_cast<GridSize*>(target);
        if (key == "x") return i(g.x);
        if (key == "y") return i(g.y);
        break;
    }
    case Rec::Position: {
        auto& p = *static_cast<Position*>(target);
        if (key == "x") return i(p.x);
        if (key == "y") return i(p.y);
        break;
    }
    case Rec::State:
        return FlagsField(*static_cast<BlockState*>(target), key);
    case Rec::Attachment:
        return FlagsField(*static_cast<AttachmentData*>(target), key);
    case Rec::Block: {
        auto& d = *static_cast<BlockData*>(target);
        if (key == "position") return o(d.position, Rec::Position);
        if (key == "type") return i(d.type);
        if (key == "linkType") return i(d.linkType);
        if (key == "state") return o(d.state, Rec::State);
        if (key == "targetDirection") return o(d.targetDirection, Rec::Position);
        if (key == "attachments") return ListOf(d.attachments, Rec::Attachment);
        break;
    }
    case Rec::Column:
        if (key == "column")
            return ListOf(static_cast<BlindQueueColumn*>(target)->column, Rec::QueueItem);
        break;
    case Rec::QueueItem: {
        auto& q = *static_cast<QueueItem*>(target);
        if (key == "groupID") return i(q.groupID);
        if (key == "color") return i(q.color);
        if (key == "isHidden") return b(q.isHidden);
        break;
    }
    }
    return {};
}

// Appends a default element to a list and returns it.
void* Append(Rec element, void* list) {
    switch (element) {
    case Rec::Block:
        return &static_cast<std::vector<BlockData>*>(list)->emplace_back();
    case Rec::Column:
        return &static_cast<std::vector<BlindQueueColumn>*>(list)->emplace_back();
    case Rec::Attachment:
        return &static_cast<std::vector<AttachmentData>*>(list)->emplace_back();
    case Rec::QueueItem:
        return &static_cast<std::vector<QueueItem>*>(list)->emplace_back();
    default:
        return nullptr;
    }
}

class LevelReader : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit LevelReader(LevelData& level) : level_(level) {}

    bool null() override { return Value(Kind::Null); }
    bool boolean(bool v) override {
        if (!Value(Kind::Bool)) return false;
        if (current_.kind == Expect::Bool) *static_cast<bool*>(current_.target) = v;
        return true;
    }
    bool number_integer(number_integer_t v) override { return Integer(v); }
    bool number_unsigned(number_unsigned_t v) override {
        return Integer(v > number_unsigned_t(std::numeric_limits<std::int64_t>::max())
                           ? std::numeric_limits<std::int64_t>::max()
                           : std::int64_t(v));
    }
    bool number_float(number_float_t, const string_t&) override { return Value(Kind::Other); }
    bool string(string_t&) override { return Value(Kind::Other); }
    bool binary(binary_t&) override { return Value(Kind::Other); }

    bool start_object(std::size_t) override {
        if (frames_.empty()) {
            frames_.push_back({false, Rec::Level, &level_});
            return true;
        }
        if (Skipping()) return Skip();
        Expect e = Next();
        if (e.kind == Expect::Skip) return Skip();
        if (e.kind != Expect::Object) return false;
        frames_.push_back({false, e.rec, e.target});
        return true;
    }
    bool key(string_t& k) override {
        if (!Skipping()) pending_ = Field(frames_.back().rec, frames_.back().target, k);
        return true;
    }
    bool end_object() override { return End(); }
    bool start_array(std::size_t) override {
        if (frames_.empty()) return false; // a level is an object
        if (Skipping()) return Skip();
        Expect e = Next();
        if (e.kind == Expect::Skip) return Skip();
        if (e.kind != Expect::Array) return false;
        frames_.push_back({true, e.rec, e.target});
        return true;
    }
    bool end_array() override { return End(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    enum class Kind { Null, Bool, Int, Other };
    struct Frame {
        bool array;
        Rec rec;      // the record, or the element of the list
        void* target; // the record, or the list
    };

    bool Skipping() const { return skipDepth_ > 0; }
    bool Skip() {
        ++skipDepth_;
        return true;
    }
    bool End() {
        if (Skipping()) {
            --skipDepth_;
            return true;
        }
        frames_.pop_back();
        return true;
    }

    // What the next value is for: the pending field, or a new element of the current list.
    Expect Next() {
        Frame& f = frames_.back();
        if (!f.array) return std::exchange(pending_, Expect{});
        return {Expect::Object, Append(f.rec, f.target), f.rec};
    }

    // A scalar: right for its field, skipped, a null (the field keeps its default), or wrong.
    bool Value(Kind kind) {
        if (frames_.empty()) return false;
        if (Skipping()) return true;
        Frame& f = frames_.back();
        if (f.array) {
            if (kind != Kind::Null) return false; // list elements are records
            Append(f.rec, f.target);
            return true;
        }
        current_ = std::exchange(pending_, Expect{});
        if (kind == Kind::Null || current_.kind == Expect::Skip) return true;
        if (kind == Kind::Bool) return current_.kind == Expect::Bool;
        return kind == Kind::Int && current_.kind == Expect::Int;
    }

    bool Integer(std::int64_t v) {
        if (!Value(Kind::Int)) return false;
        if (current_.kind != Expect::Int) return true;
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        *static_cast<int*>(current_.target) = int(v);
        return true;
    }

    LevelData& level_;
    std::vector<Frame> frames_;
    Expect pending_;
    Expect current_;
    int skipDepth_ = 0;
};

} // namespace

std::optional<LevelData> LevelData::Parse(const std::string& text) {
    LevelData level;
    LevelReader reader(level);
    if (!JsonScanner::Scan(text, reader)) return std::nullopt;
    return level;
}

std::string LevelData::StripVersionPrefix(const std::string& text) {
    const std::string prefix = VersionPrefix;
    if (text.compare(0, prefix.size(), prefix) == 0) return text.substr(prefix.size());
    return text;
}

} // namespace tangle
