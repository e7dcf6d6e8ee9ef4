/*
 * Declares the desktop program's two commands, play and shot, and binds their options directly to
 * the fields of one DesktopOptions. DesktopCommandLine builds the table, DeclareShared adds the
 * options common to both commands, and ReadSize interprets the value of --size. Parsing writes
 * into the bound fields, but the name of the chosen command comes back in the parsed line, and the
 * caller copies it over, as ParseDesktopOptions does.
 */
#include "app/desktop/DesktopOptions.h"

#include "app/LevelChoice.h"
#include "base/cli/Values.h"

namespace tangle::desktop {

namespace {

// Both the check in ReadSize and its message use these limits, so the range a player is told is
// the one applied.
constexpr int MinSide = 64, MaxSide = 8192;

// Splits at the first x: "1080x1920" gives 1080 and 1920. Without an x neither side is read, and
// the text is refused like one with a side out of range, such as "32x1920".
std::string ReadSize(const std::string& text, DesktopOptions& o) {
    const auto x = text.find('x');
    std::optional<long long> width, height;
    if (x != std::string::npos) {
        width = base::cli::ReadWhole(text.substr(0, x), MinSide, MaxSide);
        height = base::cli::ReadWhole(text.substr(x + 1), MinSide, MaxSide);
    }
    if (!width || !height)
        return base::cli::Expected("WxH with each side from " + std::to_string(MinSide) + " to " +
                                       std::to_string(MaxSide),
                                   text);
    // Written only once both sides have been accepted, so a refused size leaves the earlier width
    // and height in place.
    o.width = int(*width);
    o.height = int(*height);
    return {};
}

// The options both commands take.
void DeclareShared(base::cli::OptionSet& set, DesktopOptions& o) {
    // Called once for each command with the same options object, so a shared option lands in the
    // same field whichever command was given.
    set.Text("--data-dir", "DIR", o.dataDir,
             "where progress (level, coins, items, sound setting) is kept; by default "
             "$XDG_DATA_HOME/tangle or ~/.local/share/tangle");
    // The default in the help is taken from the width and height held when the table is built, so
    // those fields must still have their defaults at that point.
    set.Custom(
        "--size", "WxH", [&o](const std::string& v) { return ReadSize(v, o); },
        "window or picture size in pixels (default " + std::to_string(o.width) + "x" +
            std::to_string(o.height) + ")");
    set.Flag("--verbose", o.verbose,
             "also write information lines (level loading, each step of the board) to standard "
             "error; by default only warnings and errors");
}

} // namespace

// The returned line keeps writing to the given options, through the size and taps lambdas among
// others, so the options must outlive it.
base::cli::CommandLine DesktopCommandLine(DesktopOptions& o) {
    base::cli::CommandLine line("tangle-game", "The Tangle game on the desktop.");
    base::cli::OptionSet& play = line.Command("play", "Opens the game in a window.");
    DeclareShared(play, o);
    play.Text("--state-file", "FILE", o.stateFile,
              "keep a small JSON picture of the running game in FILE (rolls left, window "
              "positions of the start button and of the rolls that can move), for tests");
    play.Flag("--offline", o.offline,
              "play without the local game server: no sign-in, progress stays on this computer");
    play.Text("--server-dir", "DIR", o.serverDir,
              "where the local game server keeps its files and the sign-in its accounts; by "
              "default the data folder. Give two data folders the same one to play two devices "
              "of one account: progress goes through the server's cloud copy");
    play.Flag("--dev", o.dev,
              "developer keys: T normal speed, P wipe progress, R reload, N next level, M 20 "
              "levels on, B one level back, C 50,000 coins");

    base::cli::OptionSet& shot = line.Command(
        "shot", "Plays headless on the virtual clock and writes a PNG of the screen, with no "
                "display: the level screen of level N (or of FILE played as level N), the start "
                "button pressed unless --no-start, then each tap on the roll at cell x,y once "
                "the board is quiet, or a timed tap x,y@T at its time (as tangle-sim plays "
                "them), then S more seconds. Prints "
                "tangle-sim's JSON line (outcome when drawn, taps_applied, taps_refused, coins, "
                "rolls_left, frames); each refused tap is also named on standard error, and "
                "taps after the level has ended are not sent.");
    shot.Text("--out", "FILE.png", o.out, "the picture to write").Required();
    shot.Text("--level", "FILE", o.levelFile, "play this level file");
    shot.Number("--level-index", "N", o.levelIndex, 0, MaxLevelIndex,
                "the shipped level N, or the index FILE is played as (default 0)");
    // The option may be given several times, and each use hands ReadCellTaps the same list.
    shot.Custom(
            "--taps", "LIST", [&o](const std::string& v) { return ReadCellTaps(v, o.taps); },
            CellTapsHelp)
        .Repeatable();
    shot.Number("--coins", "N", o.coins, 0, MaxStartCoins,
                "the coin balance to start with (default: the new player's)");
    shot.Number("--seconds", "S", o.seconds, 0.f, 600.f, "seconds to play after the last tap");
    // The last argument is the value stored when the flag is present: --no-start sets pressStart
    // to false.
    shot.Flag("--no-start", o.pressStart, "leave the start button unpressed", false);
    DeclareShared(shot, o);
    return line;
}

// Uses the same table as the program's main, but returns the error and the help request in the
// result for the caller to act on. The table is a temporary bound to result.options, which
// outlives it.
DesktopParse ParseDesktopOptions(const std::vector<std::string>& args) {
    DesktopParse result;
    base::cli::ParsedLine parsed = DesktopCommandLine(result.options).Parse(args);
    result.options.command = parsed.command;
    result.options.help = parsed.help;
    result.error = parsed.error;
    return result;
}

} // namespace tangle::desktop
