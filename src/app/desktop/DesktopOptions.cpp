#include "app/desktop/DesktopOptions.h"

#include <charconv>
#include <sstream>

namespace tangle::desktop {

namespace {

bool ToInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool ToFloat(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

} // namespace

std::string DesktopUsage() {
    return "Usage: tangle-game play [--data-dir DIR] [--size WxH] [--state-file FILE]\n"
           "       tangle-game shot --out FILE.png [--level-index N | --level FILE [--level-index "
           "N]]\n"
           "                        [--taps \"x,y x,y ...\"] [--seconds S] [--size WxH] "
           "[--no-start]\n"
           "\n"
           "play    opens the game in a window. Progress (level, coins, items, sound setting) is "
           "kept\n"
           "        in DIR, by default $XDG_DATA_HOME/tangle or ~/.local/share/tangle.\n"
           "shot    plays headless on the virtual clock and writes a PNG of the screen, with no "
           "display:\n"
           "        the level screen of level N (or of FILE played as level N), the start button "
           "pressed\n"
           "        unless --no-start, then each tap on the roll at cell x,y, then S more "
           "seconds.\n"
           "--size  window or picture size in pixels (default 540x960).\n"
           "--state-file  play: keeps a small JSON picture of the running game in FILE (rolls "
           "left,\n"
           "        window positions of the start button and of the rolls that can move), for "
           "tests.\n";
}

bool ParseTaps(const std::string& text, std::vector<CellTap>& taps, std::string& error) {
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) {
        auto comma = pair.find(',');
        CellTap t;
        if (comma == std::string::npos || !ToInt(pair.substr(0, comma), t.x) ||
            !ToInt(pair.substr(comma + 1), t.y)) {
            error = "a tap must be x,y with whole numbers, not \"" + pair + "\"";
            return false;
        }
        taps.push_back(t);
    }
    return true;
}

DesktopParse ParseDesktopOptions(const std::vector<std::string>& args) {
    DesktopParse r;
    DesktopOptions& o = r.options;
    if (args.empty()) {
        r.error = "a command is needed: play or shot";
        return r;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        o.help = true;
        return r;
    }
    o.command = args[0];
    if (o.command != "play" && o.command != "shot") {
        r.error = "unknown command \"" + o.command + "\" (play or shot)";
        return r;
    }
    auto value = [&](size_t& i, const std::string& flag, std::string& out) {
        if (i + 1 >= args.size()) {
            r.error = flag + " needs a value";
            return false;
        }
        out = args[++i];
        return true;
    };
    for (size_t i = 1; i < args.size() && r.error.empty(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--data-dir") {
            if (value(i, a, v)) o.dataDir = v;
        } else if (o.command == "play" && a == "--state-file") {
            if (value(i, a, v)) o.stateFile = v;
        } else if (a == "--size") {
            if (!value(i, a, v)) break;
            auto x = v.find('x');
            if (x == std::string::npos || !ToInt(v.substr(0, x), o.width) ||
                !ToInt(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64 ||
                o.width > 8192 || o.height > 8192)
                r.error = "--size takes WxH between 64 and 8192, not \"" + v + "\"";
        } else if (o.command == "shot" && a == "--out") {
            if (value(i, a, v)) o.out = v;
        } else if (o.command == "shot" && a == "--level") {
            if (value(i, a, v)) o.levelFile = v;
        } else if (o.command == "shot" && a == "--level-index") {
            int n = 0;
            if (value(i, a, v)) {
                if (!ToInt(v, n) || n < 0)
                    r.error = "--level-index takes a whole number >= 0";
                else
                    o.levelIndex = n;
            }
        } else if (o.command == "shot" && a == "--taps") {
            if (value(i, a, v)) ParseTaps(v, o.taps, r.error);
        } else if (o.command == "shot" && a == "--seconds") {
            if (value(i, a, v) && (!ToFloat(v, o.seconds) || o.seconds < 0 || o.seconds > 600))
                r.error = "--seconds takes a number of seconds between 0 and 600";
        } else if (o.command == "shot" && a == "--no-start") {
            o.pressStart = false;
        } else {
            r.error = "unknown option \"" + a + "\" for " + o.command;
        }
    }
    if (r.error.empty() && !o.help && o.command == "shot" && o.out.empty())
        r.error = "shot needs --out FILE.png";
    return r;
}

} // namespace tangle::desktop
