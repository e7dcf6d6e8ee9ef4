/*
 * Converts between Unix seconds and text through gmtime_r and timegm, so the machine's time zone
 * has no influence.
 */
#include <cstdio>
#include <ctime>

#include "server/domain/IsoTime.h"

namespace tangle::server {

std::string IsoTime(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Writes unixSeconds only on success; a date alone means midnight.
bool ParseIsoTime(const std::string& text, int64_t& unixSeconds) {
    std::tm parts{};
    int consumed = 0;
    int year, month, day, hour = 0, minute = 0, second = 0;
    // %n stores how many characters were read. Requiring 10 refuses short forms such as
    // "2026-1-5", which reads only 8.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &consumed) != 3 ||
        consumed != 10) {
        return false;
    }
    std::string rest = text.substr(10);
    if (!rest.empty()) {
        int more = 0;
        if (std::sscanf(rest.c_str(), "T%2d:%2d:%2d%n", &hour, &minute, &second, &more) != 3) {
            return false;
        }
        // Whatever follows the seconds must be nothing or "Z", so an offset such as "+02:00" is
        // refused.
        std::string zone = rest.substr(static_cast<size_t>(more));
        if (!zone.empty() && zone != "Z") return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return false;
    }
    // tm counts years from 1900 and months from 0, so December 2026 becomes 126 and 11.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    unixSeconds = static_cast<int64_t>(timegm(&parts));
    return true;
}

} // namespace tangle::server
