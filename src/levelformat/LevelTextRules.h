// LevelTextRules: how the record mechanism (base/json/RecordReader.h) reads level texts. Keys
// are matched exactly; a null leaves a member as it is (a null list entry is a default one);
// numbers with a fraction never read as integers; refusals name the value by its path and
// quote it briefly: "blocks[3].state.color: expected an integer, got \"red\"".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json/RecordReader.h"

namespace tangle {

struct LevelTextRules {
    static constexpr base::json::KeyMatch keys = base::json::KeyMatch::Exact;
    static constexpr bool nullKeepsValue = true;
    static constexpr bool nullRootRefused = true;
    static constexpr bool integralFloats = false;
    static constexpr bool previewRefused = false;

    static base::json::Refusal Mismatch(const std::string& path,
                                        const base::json::Expected& expected,
                                        const base::json::Got& got);
    static base::json::Refusal OutOfRange(const std::string& path,
                                          const base::json::Expected& expected,
                                          const base::json::Got& got);
    template <class M>
    static std::optional<base::json::Refusal> ReadOther(const base::json::Json&, M&,
                                                        const std::string&) {
        static_assert(sizeof(M) == 0, "level records hold only numbers, flags, records and lists");
        return std::nullopt;
    }
    template <class M> static base::json::Json WriteOther(const M&) {
        static_assert(sizeof(M) == 0, "level records hold only numbers, flags, records and lists");
        return {};
    }
};

// Reads a level-format text into a new R; nothing, with the reason in *error, when it is no
// JSON, goes past a limit, or holds a value of the wrong type.
template <class R>
std::optional<R> ReadLevelText(std::string_view text, std::string* error = nullptr,
                               const base::json::ReadLimits& limits = {}) {
    base::json::Refusal refusal;
    std::optional<R> read = base::json::ReadText<LevelTextRules, R>(text, &refusal, limits);
    if (!read && error) *error = std::move(refusal.error);
    return read;
}

} // namespace tangle
