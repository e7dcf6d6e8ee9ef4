/*
 * Writes a UTC time as text in a culture's date form and reads such text back into seconds since
 * 1970. Both directions take their layout from FormOf, so a text should be read with the culture
 * it was written with. Reading tries the ISO form first and the culture's form second; both end in
 * ToSeconds, which refuses dates and times that do not exist. Failure is an empty optional, never
 * a substitute time.
 */
#include "game/wheel/SpinTimeText.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace tangle {

namespace {

enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

struct CultureDateForm {
    DateOrder order;
    char separator;
    bool twelveHour; // "h:mm:ss tt"
    bool paddedDate; // "dd/MM" rather than "d/M"
    bool paddedHour;
};

// The general date-and-time forms of the cultures the game meets; any other culture falls
// back to its language, then to the invariant form.
CultureDateForm FormOf(const std::string& culture) {
    struct Entry {
        const char* name;
        CultureDateForm form;
    };
    static const Entry forms[] = {
        {"en-US", {DateOrder::MonthDayYear, '/', true, false, false}},
        {"en-GB", {DateOrder::DayMonthYear, '/', false, true, true}},
        {"en-AU", {DateOrder::DayMonthYear, '/', true, false, false}},
        {"en-IN", {DateOrder::DayMonthYear, '-', true, true, false}},
        {"fr", {DateOrder::DayMonthYear, '/', false, true, true}},
        {"es", {DateOrder::DayMonthYear, '/', false, false, false}},
        {"it", {DateOrder::DayMonthYear, '/', false, true, true}},
        {"pt", {DateOrder::DayMonthYear, '/', false, true, true}},
        {"de", {DateOrder::DayMonthYear, '.', false, true, true}},
        {"ru", {DateOrder::DayMonthYear, '.', false, true, true}},
        {"tr", {DateOrder::DayMonthYear, '.', false, true, true}},
        {"pl", {DateOrder::DayMonthYear, '.', false, true, true}},
        {"nl", {DateOrder::DayMonthYear, '-', false, false, true}},
        {"ja", {DateOrder::YearMonthDay, '/', false, true, false}},
        {"zh", {DateOrder::YearMonthDay, '/', false, false, false}},
        {"ko", {DateOrder::YearMonthDay, '-', false, true, false}},
        {"en", {DateOrder::MonthDayYear, '/', true, false, false}},
    };
    for (const Entry& e : forms)
        if (culture == e.name) return e.form;
    // Full names are tried first, so en-GB puts the day first, while a culture not listed, such as
    // de-AT, is cut to de. A name without a hyphen stays whole.
    std::string language = culture.substr(0, culture.find('-'));
    for (const Entry& e : forms)
        if (language == e.name) return e.form;
    return {DateOrder::MonthDayYear, '/', false, true, true}; // invariant
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080,
    // and the sum is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

struct Civil {
    int64_t year;
    unsigned month, day;
};

Civil CivilFromDays(int64_t z) {
    z += 719468;
    // Integer division rounds towards zero, so a negative z is first lowered by 146096 to round
    // down and keep doe within 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

bool IsLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(int64_t y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

std::optional<int64_t> ToSeconds(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi,
                                 int64_t s) {
    // The month's range is tested before DaysInMonth is called, because that function uses m - 1
    // as an array index.
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, unsigned(mo)))
        return std::nullopt;
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    return DaysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + s;
}

// Reads the digits at text[pos…] (at most maxDigits); none: -1.
int64_t ReadNumber(const std::string& text, size_t& pos, size_t maxDigits) {
    // Stops at maxDigits and leaves further digits unread, so an overlong number fails at whatever
    // the caller expects next. The callers ask for 9 digits at most, which cannot overflow the
    // value.
    size_t start = pos;
    int64_t value = 0;
    while (pos < text.size() && pos - start < maxDigits &&
           std::isdigit(static_cast<unsigned char>(text[pos])))
        value = value * 10 + (text[pos++] - '0');
    return pos == start ? -1 : value;
}

void SkipSpaces(const std::string& text, size_t& pos) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
}

// Moves pos only on a match, so a caller can use it for a required character or, by ignoring or
// branching on the result, for an optional one.
bool Expect(const std::string& text, size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// "yyyy-MM-ddTHH:mm:ss" with an optional fraction and "Z" or "±hh:mm"; a text without a zone
// is UTC.
std::optional<int64_t> ParseIso(const std::string& text) {
    size_t p = 0;
    int64_t y = ReadNumber(text, p, 4);
    // Exactly four digits and a hyphen must come first. A text such as 3/14/2024 fails here and
    // goes on to ParseCulture.
    if (p != 4 || !Expect(text, p, '-')) return std::nullopt;
    int64_t mo = ReadNumber(text, p, 2);
    if (!Expect(text, p, '-')) return std::nullopt;
    int64_t d = ReadNumber(text, p, 2);
    // A space may stand for the T, so the ko form with its year first and hyphens is already read
    // here, with the same result.
    if (!Expect(text, p, 'T') && !Expect(text, p, ' ')) return std::nullopt;
    int64_t h = ReadNumber(text, p, 2);
    if (!Expect(text, p, ':')) return std::nullopt;
    int64_t mi = ReadNumber(text, p, 2);
    int64_t s = 0;
    if (Expect(text, p, ':')) s = ReadNumber(text, p, 2);
    // The fraction is read and dropped, but a point with no digit after it makes the text invalid.
    if (Expect(text, p, '.') && ReadNumber(text, p, 9) < 0) return std::nullopt;
    int64_t offset = 0;
    if (Expect(text, p, 'Z')) {
    } else if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        // The offset is how far local time is ahead of UTC and is subtracted at the end:
        // 12:00+02:00 gives 7200 and so 10:00 UTC. The colon's result is ignored, so +0200 reads
        // the same.
        int sign = text[p++] == '-' ? -1 : 1;
        int64_t oh = ReadNumber(text, p, 2);
        Expect(text, p, ':');
        int64_t om = ReadNumber(text, p, 2);
        if (oh < 0 || oh > 14 || om < 0 || om > 59) return std::nullopt;
        offset = sign * (oh * 3600 + om * 60);
    }
    // Missing fields are caught here rather than one by one, since ReadNumber leaves -1 for them.
    // Text left over after the zone is refused too.
    if (p != text.size() || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0) return std::nullopt;
    auto local = ToSeconds(y, mo, d, h, mi, s);
    if (!local) return std::nullopt;
    return *local - offset;
}

// The culture's form, leniently: one or two digit fields, any spaces between date and time,
// seconds optional, and the AM/PM designator optional (a 24-hour time reads as such).
std::optional<int64_t> ParseCulture(const std::string& text, const CultureDateForm& form) {
    size_t p = 0;
    SkipSpaces(text, p);
    std::array<int64_t, 3> parts{};
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && !Expect(text, p, form.separator)) return std::nullopt;
        // Up to four digits are allowed in each place because the year's place depends on the
        // order; ToSeconds later refuses a month or day out of range.
        parts[i] = ReadNumber(text, p, 4);
        if (parts[i] < 0) return std::nullopt;
    }
    int64_t y, mo, d;
    switch (form.order) {
    case DateOrder::MonthDayYear:
        mo = parts[0], d = parts[1], y = parts[2];
        break;
    case DateOrder::DayMonthYear:
        d = parts[0], mo = parts[1], y = parts[2];
        break;
    default:
        y = parts[0], mo = parts[1], d = parts[2];
        break;
    }
    SkipSpaces(text, p);
    int64_t h = ReadNumber(text, p, 2);
    if (h < 0 || !Expect(text, p, ':')) return std::nullopt;
    int64_t mi = ReadNumber(text, p, 2);
    int64_t s = 0;
    if (Expect(text, p, ':')) s = ReadNumber(text, p, 2);
    if (mi < 0 || s < 0) return std::nullopt;
    SkipSpaces(text, p);
    std::string designator;
    while (p < text.size() && !std::isspace(static_cast<unsigned char>(text[p])))
        designator += char(std::toupper(static_cast<unsigned char>(text[p++])));
    SkipSpaces(text, p);
    if (p != text.size()) return std::nullopt;
    if (designator == "AM" || designator == "PM") {
        if (h < 1 || h > 12) return std::nullopt;
        // Taking h modulo 12 first makes 12 AM hour 0 and 12 PM hour 12, while 3 PM becomes 15.
        h = h % 12 + (designator == "PM" ? 12 : 0);
    } else if (!designator.empty()) {
        return std::nullopt;
    }
    // No offset is applied, because FormatSpinTime writes these fields in UTC.
    return ToSeconds(y, mo, d, h, mi, s);
}

} // namespace

std::string FormatSpinTime(int64_t utcSeconds, const std::string& cultureName) {
    const CultureDateForm form = FormOf(cultureName);
    // Rounds down for times before 1970, so secondOfDay is never negative: -1 gives day -1 and
    // second 86399, which is 23:59:59 on 1969-12-31.
    int64_t days = utcSeconds >= 0 ? utcSeconds / 86400 : -((-utcSeconds + 86399) / 86400);
    int64_t secondOfDay = utcSeconds - days * 86400;
    Civil c = CivilFromDays(days);
    int hour = int(secondOfDay / 3600), minute = int(secondOfDay / 60 % 60),
        second = int(secondOfDay % 60);
    auto field = [&](unsigned v) {
        char buf[8];
        std::snprintf(buf, sizeof buf, form.paddedDate ? "%02u" : "%u", v);
        return std::string(buf);
    };
    char year[16];
    std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(c.year));
    const char sep = form.separator;
    std::string date;
    switch (form.order) {
    case DateOrder::MonthDayYear:
        date = field(c.month) + sep + field(c.day) + sep + year;
        break;
    case DateOrder::DayMonthYear:
        date = field(c.day) + sep + field(c.month) + sep + year;
        break;
    default:
        // The brackets matter: year is a char array, and year + sep would move a pointer by the
        // character's code. Joining sep to a std::string first makes both additions text.
        date = year + (sep + field(c.month)) + sep + field(c.day);
        break;
    }
    // On a twelve-hour clock, hours 0 and 12 both show as 12, and 13 shows as 1.
    int shownHour = form.twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
    char time[32];
    std::snprintf(time, sizeof time, form.paddedHour ? "%02d:%02d:%02d" : "%d:%02d:%02d", shownHour,
                  minute, second);
    std::string out = date + " " + time;
    if (form.twelveHour) out += hour < 12 ? " AM" : " PM";
    return out;
}

// The culture decides what an ambiguous date means: 03/04/2024 is 4 March for en-US and 3 April
// for en-GB. Empty text and text over 64 characters are refused unread.
std::optional<int64_t> ParseSpinTime(const std::string& text, const std::string& cultureName) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    if (auto iso = ParseIso(text)) return iso;
    return ParseCulture(text, FormOf(cultureName));
}

} // namespace tangle
