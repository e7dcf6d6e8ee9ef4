// Text from players and the database as the admin listings print it: anything a terminal
// would act on (controls, the tab that separates columns, text direction marks, bytes that
// are not UTF-8) becomes a visible escape, so a listing cannot move the cursor, recolour or
// reorder the operator's screen.
#pragma once

#include <string>

namespace tangle::server {

// "\t" for a tab, "\xNN" for other control bytes and invalid UTF-8, "\u{NNNN}" for C1
// controls and direction marks, "\\" for a backslash; everything else as it is.
std::string Printable(const std::string& text);

} // namespace tangle::server
