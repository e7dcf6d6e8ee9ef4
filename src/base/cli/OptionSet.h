// OptionSet: the declared options and plain arguments of one command (or of a program without
// commands): flags, texts, numbers with a range, values with their own reader, repeated ones.
// Each declaration binds to the variable it fills (which must outlive the set), and carries the
// words its help shows.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "base/cli/Values.h"

namespace base::cli {

// Takes one value (empty for a flag); returns what is wrong with it, or "" when it was taken.
using ValueReader = std::function<std::string(const std::string& value)>;

struct Option {
    std::string name;      // "--level-index"
    std::string valueName; // "N"; empty for a flag
    std::string help;
    std::string defaultText; // shown as "(default ...)"
    bool required = false;
    bool repeatable = false;
    ValueReader read;

    bool IsFlag() const { return valueName.empty(); }
    std::string Synopsis() const { return IsFlag() ? name : name + " " + valueName; }
    Option& Required() {
        required = true;
        return *this;
    }
    // May be given more than once; each value is read in turn.
    Option& Repeatable() {
        repeatable = true;
        return *this;
    }
};

// The words that are not options.
struct Positionals {
    std::string name; // "FILE|DIR"
    std::string help;
    std::vector<std::string>* into = nullptr;
    std::size_t min = 0, max = 0;
    // From the first such word on, every word is kept as it is, options included: the line of
    // another parser.
    bool rest = false;

    std::string Synopsis() const;
};

class OptionSet {
  public:
    // What one pass over the words has found so far.
    struct Reading {
        std::vector<int> seen; // per option, how often it was given
        std::size_t positionals = 0;
    };

    // Sets `into` to `value` when given.
    Option& Flag(std::string name, bool& into, std::string help, bool value = true);
    Option& Text(std::string name, std::string valueName, std::string& into, std::string help);
    Option& Text(std::string name, std::string valueName, std::optional<std::string>& into,
                 std::string help);
    template <class T>
    Option& Number(std::string name, std::string valueName, T& into, T min, T max,
                   std::string help) {
        Option& option =
            Custom(std::move(name), std::move(valueName),
                   NumberReader<T>(min, max, [&into](T v) { into = v; }), std::move(help));
        std::ostringstream initial;
        initial << into;
        option.defaultText = initial.str();
        return option;
    }
    template <class T>
    Option& Number(std::string name, std::string valueName, std::optional<T>& into, T min, T max,
                   std::string help) {
        return Custom(std::move(name), std::move(valueName),
                      NumberReader<T>(min, max, [&into](T v) { into = v; }), std::move(help));
    }
    // A value with a reader of its own: lists, pairs, names from a set.
    Option& Custom(std::string name, std::string valueName, ValueReader read, std::string help);
    // Between min and max words that are not options.
    void Positional(std::string name, std::vector<std::string>& into, std::size_t min,
                    std::size_t max, std::string help);
    // The first word that is not an option and every word after it.
    void Rest(std::string name, std::vector<std::string>& into, std::string help);

    // Reads words from args[i] on until the end, or (stopAtPositional) up to the first word that is
    // not an option, which i is left on. Returns the problem with the line, or "". --help or -h
    // sets `help` and ends the reading.
    std::string Read(const std::vector<std::string>& args, std::size_t& i, bool stopAtPositional,
                     Reading& reading, bool& help) const;
    // Takes the words that name options of this set (with their values) out of words[from…]
    // into `taken`, in order: for options that may also follow another parser's words.
    // Returns the problem (an option without its value), or "".
    std::string TakeOptions(std::vector<std::string>& words, std::size_t from,
                            std::vector<std::string>& taken) const;
    // The problem with what a reading found (a required option or argument missing), or "".
    // `who` names the command for the message ("shot needs --out FILE.png"); may be empty.
    std::string Complete(const Reading& reading, const std::string& who) const;

    const std::deque<Option>& options() const { return options_; }
    const std::optional<Positionals>& positionals() const { return positionals_; }
    // {"FILE", "--count N", "[--first K]"}: every declaration, the optional ones in brackets.
    std::vector<std::string> Synopsis() const;

  private:
    template <class T> static ValueReader NumberReader(T min, T max, std::function<void(T)> store) {
        static_assert(std::is_signed_v<T>, "numbers are read as signed whole or real numbers");
        return [=](const std::string& text) -> std::string {
            if constexpr (std::is_integral_v<T>) {
                auto value = ReadWhole(text, min, max);
                if (!value) return Expected(WholeExpectation(Wide(min), Wide(max)), text);
                store(static_cast<T>(*value));
            } else {
                auto value = ReadReal(text, min, max);
                if (!value) return Expected(RealExpectation(min, max), text);
                store(static_cast<T>(*value));
            }
            return {};
        };
    }
    // A limit of the narrow type as the same limit of long long, so that the message says
    // "or more" rather than naming the type's largest number.
    template <class T> static long long Wide(T limit) {
        if (limit == std::numeric_limits<T>::max()) return std::numeric_limits<long long>::max();
        if (limit == std::numeric_limits<T>::lowest())
            return std::numeric_limits<long long>::lowest();
        return limit;
    }

    const Option* Find(const std::string& name, std::size_t& index) const;

    std::deque<Option> options_; // stable: declarations hand out references
    std::optional<Positionals> positionals_;
};

} // namespace base::cli
