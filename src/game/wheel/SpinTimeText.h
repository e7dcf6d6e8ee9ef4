// SpinTimeText: the wheel's "LastSpinTime" as text. The time is written the way the device's
// culture writes a general date and time (whole seconds, UTC, no zone designator), and read
// back leniently by the same culture's rules; ISO 8601 text (with "Z" or an offset) is read in
// every culture. A text that the current culture cannot read — written under another culture
// and restored from the cloud, or simply damaged — reads as no time at all, never as a guess.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tangle {

// utcSeconds (since 1970-01-01T00:00:00Z) in the culture's general date-and-time form:
// "12/23/2026 11:48:04 PM" (en-US), "23.12.2026 23:48:04" (de-DE), "2026/12/23 23:48:04" (ja-JP).
std::string FormatSpinTime(int64_t utcSeconds, const std::string& cultureName);

// The UTC seconds of text read under the culture, or none when it does not read as a valid
// date and time there. A text without a zone is taken as UTC, as FormatSpinTime writes it.
std::optional<int64_t> ParseSpinTime(const std::string& text, const std::string& cultureName);

} // namespace tangle
