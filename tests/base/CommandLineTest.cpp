// The command-line helper: good and bad lines for a program with options and plain words, one
// with commands and one that hands the rest of its line on, and the help made from them.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>

#include "base/cli/CommandLine.h"

using namespace base::cli;

namespace {

// The options that Tool declares write into these members. The initial values matter: a line that
// leaves an option out must leave them as they are, and the help prints them as defaults, such as
// "(default 1.5)" for speed. An optional member starts empty, so a test can tell "not given" from
// a given 0, and the help has no default to show for it.
struct Bound {
    bool verbose = false, quiet = true;
    std::string name = "anon";
    std::optional<std::string> file;
    int level = 0;
    std::optional<int> coins;
    double speed = 1.5;
    float seconds = 1;
    long long seed = 0;
    std::vector<std::string> tags, words;
};

// The declarations keep hold of b's members and Parse writes through them after this function has
// returned, so b must outlive the returned line.
CommandLine Tool(Bound& b) {
    CommandLine line("tool", "Does one thing with the words it is given.");
    OptionSet& set = line.Options();
    set.Flag("--verbose", b.verbose, "say more");
    // The last argument is the value stored when the flag is given, so --loud turns quiet from
    // true to false.
    set.Flag("--loud", b.quiet, "do not keep quiet", false);
    set.Text("--name", "NAME", b.name, "who asks");
    set.Text("--file", "FILE", b.file, "what to read");
    set.Number("--level", "N", b.level, 0, 10, "how hard");
    // An upper bound equal to the type's maximum is left out of the message, which then says "0 or
    // more".
    set.Number("--coins", "N", b.coins, 0, std::numeric_limits<int>::max(), "to start with");
    set.Number("--speed", "X", b.speed, 0.0, 10.0, "how fast");
    set.Number("--seconds", "S", b.seconds, 0.f, 600.f, "how long");
    set.Number("--seed", "S", b.seed, 0LL, std::numeric_limits<long long>::max(), "the seed");
    // The callback answers with an empty string to accept the value. Any other text is the
    // refusal, and Parse puts the option's name in front of it: "--tag: tags are lower case".
    set.Custom(
           "--tag", "TAG",
           [&b](const std::string& tag) {
               // The check comes before the push, so a refused tag is never stored.
               if (tag.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
                   return std::string("tags are lower case");
               // Repeatable lets the option come again, and each call adds to the vector, which
               // keeps the order of the line.
               b.tags.push_back(tag);
               return std::string();
           },
           "a label")
        .Repeatable();
    // The bounds 0 and 2 make the words optional and refuse a third: "a b c" fails on 'c'.
    set.Positional("WORD", b.words, 0, 2, "up to two words");
    line.SetEpilogue("Exit status: 2 on a bad line.\n");
    return line;
}

struct Case {
    std::vector<std::string> args;
    std::string error;                       // empty: the line is good
    // Left empty in the tables of bad lines, where the error text is all there is to compare.
    std::function<void(const Bound&)> check; // for a good line
};

// Parses one case into a fresh Bound, so no value or tag of an earlier case can make a later one
// pass. An empty expected error stands for a good line, which lets good and bad tables share this
// function.
void Expect(const Case& c, CommandLine (*make)(Bound&)) {
    Bound bound;
    // The CommandLine is a temporary that is gone after this statement. What is checked below
    // lives in bound and parsed.
    ParsedLine parsed = make(bound).Parse(c.args);
    // The cases run in a loop, so a failure needs the arguments printed to show which one it was.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(parsed.error, c.error);
    EXPECT_FALSE(parsed.help);
    // Calling an empty std::function throws, hence the test of c.check. After a failed parse the
    // values are not looked at.
    if (parsed.ok() && c.check) c.check(bound);
}

} // namespace

TEST(CommandLine, ReadsGoodLinesIntoTheBoundVariables) {
    const Case cases[] = {
        {{},
         "",
         [](const Bound& b) {
             // The empty line must succeed and leave each default standing.
             EXPECT_FALSE(b.verbose);
             EXPECT_TRUE(b.quiet);
             EXPECT_EQ(b.name, "anon");
             EXPECT_FALSE(b.file);
             EXPECT_FALSE(b.coins);
             EXPECT_EQ(b.level, 0);
         }},
        {{"--verbose", "--loud"}, "", [](const Bound& b) { EXPECT_TRUE(b.verbose && !b.quiet); }},
        {{"--name", "Ada", "--file", "a.json"},
         "",
         [](const Bound& b) {
             EXPECT_EQ(b.name, "Ada");
             EXPECT_EQ(b.file, "a.json");
         }},
        {{"--level", "10"}, "", [](const Bound& b) { EXPECT_EQ(b.level, 10); }},
        {{"--level=3"}, "", [](const Bound& b) { EXPECT_EQ(b.level, 3); }},
        {{"--coins", "0"}, "", [](const Bound& b) { EXPECT_EQ(b.coins, 0); }},
        {{"--speed", "2.25", "--seconds", "0.5"},
         "",
         [](const Bound& b) {
             // 2.25 and 0.5 are exact in binary, so the comparison does not depend on rounding.
             // The two options also cover both bound types, double and float.
             EXPECT_DOUBLE_EQ(b.speed, 2.25);
             EXPECT_FLOAT_EQ(b.seconds, 0.5f);
         }},
        {{"--seed", "9223372036854775807"},
         "",
         [](const Bound& b) { EXPECT_EQ(b.seed, std::numeric_limits<long long>::max()); }},
        {{"--tag", "a", "--tag", "b"},
         "",
         [](const Bound& b) {
             // Both values are kept, in the order given, where a second --level would be an error.
             EXPECT_EQ(b.tags, (std::vector<std::string>{"a", "b"}));
         }},
        // Plain words may stand between options; "-" alone is a word.
        {{"in", "--verbose", "-"},
         "",
         [](const Bound& b) {
             // The flag between the two words takes neither of them, and the lone "-" is not
             // refused as an unknown option the way "-x" is.
             EXPECT_EQ(b.words, (std::vector<std::string>{"in", "-"}));
         }},
        // A value is the next word whatever it looks like.
        {{"--name", "--verbose"},
         "",
         [](const Bound& b) {
             EXPECT_EQ(b.name, "--verbose");
             // The word was used up as the value of --name, so it must not count as the flag too.
             EXPECT_FALSE(b.verbose);
         }},
    };
    for (const Case& c : cases)
        Expect(c, Tool);
}

TEST(CommandLine, RefusesBadLinesWithAMessageNamingTheOption) {
    // Messages are compared whole, and their ranges come from the bounds declared in Tool. The
    // entire value has to be a number, so " 3" and "3.5" fail for a whole one. "--level=" gives an
    // empty value, whereas a bare "--level" gives none and gets another message. 1000000000000 is
    // above the int maximum of 2147483647, and the 20 digits for --seed do not fit a long long.
    // NaN compares false with both bounds, so it takes more than a test for too low or too high to
    // refuse it.
    const Case cases[] = {
        {{"--level", "x"}, "--level: expected a whole number from 0 to 10, got 'x'"},
        {{"--level", "11"}, "--level: expected a whole number from 0 to 10, got '11'"},
        {{"--level", "-1"}, "--level: expected a whole number from 0 to 10, got '-1'"},
        {{"--level", "3.5"}, "--level: expected a whole number from 0 to 10, got '3.5'"},
        {{"--level", " 3"}, "--level: expected a whole number from 0 to 10, got ' 3'"},
        {{"--level", ""}, "--level: expected a whole number from 0 to 10, got ''"},
        {{"--level="}, "--level: expected a whole number from 0 to 10, got ''"},
        {{"--coins", "-5"}, "--coins: expected a whole number of 0 or more, got '-5'"},
        {{"--coins", "1000000000000"},
         "--coins: expected a whole number of 0 or more, got '1000000000000'"},
        {{"--seed", "99999999999999999999"},
         "--seed: expected a whole number of 0 or more, got '99999999999999999999'"},
        {{"--speed", "nan"}, "--speed: expected a number from 0 to 10, got 'nan'"},
        {{"--speed", "inf"}, "--speed: expected a number from 0 to 10, got 'inf'"},
        {{"--speed", "10.5"}, "--speed: expected a number from 0 to 10, got '10.5'"},
        {{"--speed", "fast"}, "--speed: expected a number from 0 to 10, got 'fast'"},
        {{"--seconds", "-0.1"}, "--seconds: expected a number from 0 to 600, got '-0.1'"},
        {{"--level"}, "--level needs a value"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--frobnicate=1"}, "unknown option '--frobnicate'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--verbose=yes"}, "--verbose takes no value"},
        {{"--level", "1", "--level", "2"}, "--level is given more than once"},
        {{"--verbose", "--verbose"}, "--verbose is given more than once"},
        {{"--tag", "Big"}, "--tag: tags are lower case"},
        {{"a", "b", "c"}, "unexpected argument 'c'"},
    };
    for (const Case& c : cases)
        Expect(c, Tool);
}

TEST(CommandLine, HelpWinsWhereverItIsAsked) {
    // The third line also holds an unknown option and the last one a plain word before -h. Both
    // must still ask for help.
    for (auto args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"--verbose", "--help", "--frobnicate"}, {"a", "-h"}}) {
        Bound bound;
        EXPECT_TRUE(Tool(bound).Parse(args).help) << ::testing::PrintToString(args);
    }
}

namespace {

// Takes the values of both commands and of the option before them, so one struct shows which set a
// word went to.
struct Made {
    std::string root, out;
    std::vector<std::string> sources;
    int width = 0;
};

// Builds a line with one general option and two commands, each with an option set of its own. As
// with Tool, m must outlive the returned line. commandOptional decides whether a line without a
// command is an error.
CommandLine Maker(Made& m, bool commandOptional) {
    CommandLine line("maker", "Makes and shows things.");
    line.Options().Text("--root", "DIR", m.root, "where everything is");
    OptionSet& make = line.Command("make", "Makes OUT from the sources.");
    // At least one source is needed, so leaving it out gives "make needs SOURCE", and the help
    // shows SOURCE... without brackets.
    make.Positional("SOURCE", m.sources, 1, 100, "what to make it of");
    // Required makes a missing --out an error of this command only; "show" neither needs nor knows
    // it.
    make.Text("--out", "FILE", m.out, "what to make").Required();
    OptionSet& show = line.Command("show", "Shows a thing.");
    show.Number("--width", "W", m.width, 1, 200, "columns");
    if (commandOptional) line.MakeCommandOptional();
    return line;
}

} // namespace

TEST(CommandLine, CommandsTakeTheirOwnOptionsAfterTheirWord) {
    struct CommandCase {
        std::vector<std::string> args;
        std::string command, error;
    };
    // The command word switches the option set: --root is good before "make" and unknown after it,
    // and --out is unknown to "show". The lists of commands in the messages follow the order of
    // declaration, make before show.
    const CommandCase cases[] = {
        {{"--root", "/r", "make", "a", "b", "--out", "o"}, "make", ""},
        {{"show", "--width", "80"}, "show", ""},
        {{}, "", "a command is needed: make or show"},
        {{"--root", "/r"}, "", "a command is needed: make or show"},
        {{"fly"}, "", "unknown command 'fly' (make or show)"},
        {{"make", "a"}, "make", "make needs --out FILE"},
        {{"make", "--out", "o"}, "make", "make needs SOURCE"},
        {{"make", "a", "--out", "o", "--root", "/r"}, "make", "unknown option '--root'"},
        {{"show", "--out", "o"}, "show", "unknown option '--out'"},
        {{"show", "--width", "0"},
         "show",
         "--width: expected a whole number from 1 to 200, got '0'"},
    };
    for (const CommandCase& c : cases) {
        // A new Made for each case keeps the sources of one line from piling up on the next.
        Made made;
        ParsedLine parsed = Maker(made, false).Parse(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(parsed.error, c.error);
        // The command is compared on good lines; on a bad one the error text decides.
        if (parsed.ok()) {
            EXPECT_EQ(parsed.command, c.command);
        }
    }
    // The first good line is parsed once more, now to see where its values went: root through the
    // general options, the rest through those of "make".
    Made made;
    ASSERT_TRUE(Maker(made, false).Parse({"--root", "/r", "make", "a", "b", "--out", "o"}).ok());
    EXPECT_EQ(made.root, "/r");
    EXPECT_EQ(made.sources, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(made.out, "o");

    // Help can be asked for by the word "help" in place of a command, or by --help after one, even
    // though "make" still lacks its source and --out here.
    for (auto args : std::vector<std::vector<std::string>>{{"help"}, {"make", "--help"}}) {
        Made m;
        EXPECT_TRUE(Maker(m, false).Parse(args).help) << ::testing::PrintToString(args);
    }
    Made optional;
    // The same line is refused in the table above with "a command is needed". With the command
    // optional it is good, and the command comes back empty.
    ParsedLine none = Maker(optional, true).Parse({"--root", "/r"});
    EXPECT_TRUE(none.ok()) << none.error;
    EXPECT_EQ(none.command, "");
}

TEST(CommandLine, TheRestOfALineIsKeptAsItIs) {
    std::string db = "default.db";
    std::vector<std::string> rest;
    CommandLine line("server", "Serves, or runs a command.");
    line.Options().Text("--db", "FILE", db, "the database");
    // Rest takes over at the first plain word. Here --db is read as an option, "codes" starts the
    // rest, and the four words after it follow unread.
    line.Options().Rest("COMMAND", rest, "a command and its own options");
    ParsedLine parsed = line.Parse({"--db", "d.db", "codes", "add", "--max-uses", "5", "--db"});
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(db, "d.db");
    // The closing --db is a known option, given before and now without a value, yet neither error
    // is raised because it belongs to the rest.
    EXPECT_EQ(rest, (std::vector<std::string>{"codes", "add", "--max-uses", "5", "--db"}));
    // Before the first plain word options are still checked, so a misspelt one is not passed on
    // silently.
    EXPECT_EQ(line.Parse({"--frobnicate"}).error, "unknown option '--frobnicate'");
}

TEST(CommandLine, HelpIsMadeFromTheDeclarations) {
    Bound bound;
    const std::string help = Tool(bound).Help();
    // The usage wraps between options and goes on under the first one. Its first line is 70
    // characters long, and " [--level N]" would make it 82, over the limit of 80 checked below.
    for (const char* part :
         {"Usage: tool [WORD...] [--verbose] [--loud] [--name NAME] [--file FILE]\n"
          "            [--level N] [--coins N]",
          "Does one thing with the words it is given.", "  --level N", "how hard (default 0)",
          "who asks (default anon)", "how fast (default 1.5)", "[--tag TAG]...", "  --help",
          "show this text"})
        EXPECT_NE(help.find(part), std::string::npos) << part << "\n" << help;
    // b.file is an empty optional, so its help line has to end without a default.
    EXPECT_EQ(help.find("what to read (default"), std::string::npos) << "no default to show";
    // The epilogue is 30 characters with its newline. The two newlines before it make 32 and prove
    // that it stands last, after a blank line.
    EXPECT_EQ(help.substr(help.size() - 32), "\n\nExit status: 2 on a bad line.\n");

    Made made;
    const std::string commands = Maker(made, false).Help();
    for (const char* part :
         {"Usage: maker [--root DIR] COMMAND [OPTIONS]", "  make SOURCE... --out FILE\n",
          "Makes OUT from the sources.", "  show [--width W]\n"})
        EXPECT_NE(commands.find(part), std::string::npos) << part << "\n" << commands;
    // The 3 must not show up in the help, since a required option never falls back on it. The
    // searched text therefore has the newline right after "at once".
    int jobs = 3;
    CommandLine required("runner", "Runs.");
    required.Options().Number("--jobs", "J", jobs, 1, 8, "at once").Required();
    EXPECT_NE(required.Help().find("  --jobs J  at once\n"), std::string::npos)
        << "a required option has no default to show\n"
        << required.Help();
    // Both layouts, with and without commands, must fit 80 columns and leave no blanks at line
    // ends.
    for (const std::string& text : {help, commands}) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 80u) << line;
            // The test for empty comes first because back() on an empty string is undefined.
            EXPECT_TRUE(line.empty() || line.back() != ' ') << "'" << line << "'";
        }
    }
}

TEST(CommandLine, MainPrintsHelpOrRefusesOrGoesOn) {
    struct MainCase {
        std::vector<std::string> words;
        // No value means the program should go on; a value is the exit status to return from main.
        std::optional<int> exit;
        std::string out, err;
    };
    Bound unused;
    // The help shows initial values, so a fresh Bound here gives the same text as the fresh one in
    // the loop.
    const std::string help = Tool(unused).Help();
    const MainCase cases[] = {
        {{"tool", "--level", "x"},
         2,
         "",
         "tool: --level: expected a whole number from 0 to 10, got 'x' (see 'tool --help')\n"},
        {{"tool", "--help"}, 0, help, ""},
        {{"tool", "--level", "4"}, std::nullopt, "", ""},
    };
    for (const MainCase& c : cases) {
        std::vector<char*> argv;
        // argv needs writable characters, and data() gives those only on a string that is not
        // const, hence the copy. It must live as long as argv, which points into it.
        std::vector<std::string> words = c.words;
        for (std::string& word : words)
            argv.push_back(word.data());
        Bound bound;
        ParsedLine parsed;
        std::ostringstream out, err;
        // Help goes to out with status 0, a refusal goes to err with status 2, and a good line
        // prints nothing at all.
        EXPECT_EQ(Tool(bound).ParseMain(int(argv.size()), argv.data(), parsed, out, err), c.exit)
            << ::testing::PrintToString(c.words);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
        // The one case that goes on is "--level 4", so the value must have reached bound.
        if (!c.exit) {
            EXPECT_EQ(bound.level, 4);
        }
    }
}

TEST(CommandLineValues, SayWhatTheRangeIs) {
    // A bound at the limit of long long counts as no bound and drops out of the wording: (1, High)
    // reads "1 or more", and (Low, High) names no range at all.
    constexpr long long Low = std::numeric_limits<long long>::lowest();
    constexpr long long High = std::numeric_limits<long long>::max();
    EXPECT_EQ(WholeExpectation(0, 5), "a whole number from 0 to 5");
    EXPECT_EQ(WholeExpectation(1, High), "a whole number of 1 or more");
    EXPECT_EQ(WholeExpectation(Low, 5), "a whole number of 5 or less");
    EXPECT_EQ(WholeExpectation(Low, High), "a whole number");
    EXPECT_EQ(RealExpectation(0.001, 86400), "a number from 0.001 to 86400");
    EXPECT_EQ(ReadWhole("-7", -10, 10), -7);
    // 7 is within the range, so it is the plus sign that is refused.
    EXPECT_EQ(ReadWhole("+7", -10, 10), std::nullopt);
    // Exponents are read, and the result is the very double that the literal 0.001 gives.
    EXPECT_EQ(ReadReal("1e-3", 0, 1), 0.001);
    EXPECT_EQ(ReadReal("-nan", -1, 1), std::nullopt);
}
