/*
 * Reads the page's query with URLSearchParams, afresh at each call.
 */
#include "web/PageQuery.h"

#include <emscripten.h>

namespace tangle::web {

namespace {
// clang-format off
EM_JS(int, QueryHas, (const char* name), {
    return new URLSearchParams(location.search).has(UTF8ToString(name)) ? 1 : 0;
});
// At most nine digits, so the number always fits an int: "-12" gives -12, while "1234567890", "+5"
// and "4.5" give the fallback.
EM_JS(int, QueryInt, (const char* name, int otherwise), {
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (value === null || !/^-?[0-9]{1,9}$/.test(value)) return otherwise;
    return Number(value);
});
// clang-format on
} // namespace

bool PageQuery::Has(const std::string& name) {
    return QueryHas(name.c_str()) != 0;
}

int PageQuery::Int(const std::string& name, int otherwise) {
    return QueryInt(name.c_str(), otherwise);
}

} // namespace tangle::web
