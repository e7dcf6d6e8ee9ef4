// JSON text nested `depth` levels deep: `open` that many times, then `inner`, then `close` that
// many times (the hostile bodies and answers the wire limit must refuse).
#pragma once

#include <cstddef>
#include <string>

inline std::string NestedJson(size_t depth, const std::string& open, const std::string& inner,
                              const std::string& close) {
    std::string text;
    text.reserve(depth * (open.size() + close.size()) + inner.size());
    for (size_t i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (size_t i = 0; i < depth; ++i)
        text += close;
    return text;
}
