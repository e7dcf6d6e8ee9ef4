// The server's log: one line per notable event (sign-in, order, grant, redeem, refused
// request), to standard error unless a sink is set. Secrets never go here; tokens only
// through MaskToken.
#pragma once

#include <functional>
#include <string>

namespace tangle::server {

void LogLine(const std::string& text);
// Replaces the destination of every line (nullptr: standard error again).
void SetLogSink(std::function<void(const std::string&)> sink);
// The first 16 characters followed by "..." ("<empty>" for an empty token).
std::string MaskToken(const std::string& token);

} // namespace tangle::server
