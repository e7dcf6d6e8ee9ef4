/*
 * Every option declaration goes through Custom, which stores a reader that writes into the bound
 * variable; this is why reading can be const. Read walks the words, runs those readers and counts
 * what it met in a Reading, and Complete then checks the counts for what is missing. Values are
 * stored as they are met, so a line refused halfway has already filled the variables of its
 * earlier words. TakeOptions only sorts words and runs no reader.
 */
#include "base/cli/OptionSet.h"

namespace base::cli {

namespace {

bool IsHelp(const std::string& word) {
    return word == "--help" || word == "-h";
}

// "-" alone is a plain word (often: standard input); "-x" and "--x" are options.
bool IsOptionWord(const std::string& word) {
    return word.size() > 1 && word[0] == '-';
}

} // namespace

std::string Positionals::Synopsis() const {
    // One to three FILE words give "FILE...", while a Rest named ARGS has min 0 and gives "[ARGS
    // ...]".
    std::string words = rest ? name + " ..." : max > 1 ? name + "..." : name;
    return min > 0 ? words : "[" + words + "]";
}

Option& OptionSet::Flag(std::string name, bool& into, std::string help, bool value) {
    // The empty value name is what makes this a flag; the reader ignores its argument and stores
    // the fixed value, so value = false declares a switch that turns something off.
    return Custom(
        std::move(name), "",
        [&into, value](const std::string&) {
            into = value;
            return std::string();
        },
        std::move(help));
}

Option& OptionSet::Text(std::string name, std::string valueName, std::string& into,
                        std::string help) {
    Option& option = Custom(
        std::move(name), std::move(valueName),
        [&into](const std::string& value) {
            into = value;
            return std::string();
        },
        std::move(help));
    // The default shown is what the variable holds at the time of declaration, so it must be
    // initialised before that.
    option.defaultText = into;
    return option;
}

Option& OptionSet::Text(std::string name, std::string valueName, std::optional<std::string>& into,
                        std::string help) {
    return Custom(
        std::move(name), std::move(valueName),
        [&into](const std::string& value) {
            into = value;
            return std::string();
        },
        std::move(help));
}

Option& OptionSet::Custom(std::string name, std::string valueName, ValueReader read,
                          std::string help) {
    Option& option = options_.emplace_back();
    option.name = std::move(name);
    option.valueName = std::move(valueName);
    option.help = std::move(help);
    option.read = std::move(read);
    return option;
}

void OptionSet::Positional(std::string name, std::vector<std::string>& into, std::size_t min,
                           std::size_t max, std::string help) {
    // Positional and Rest share one slot, so a later declaration of either replaces the earlier
    // one.
    positionals_ = Positionals{std::move(name), std::move(help), &into, min, max, false};
}

void OptionSet::Rest(std::string name, std::vector<std::string>& into, std::string help) {
    // The zeros are not limits: Read takes the remaining words before it looks at max, and a min
    // of 0 always satisfies Complete.
    positionals_ = Positionals{std::move(name), std::move(help), &into, 0, 0, true};
}

const Option* OptionSet::Find(const std::string& name, std::size_t& index) const {
    // index is meaningful only when an option is returned; after a miss it equals the number of
    // options.
    for (index = 0; index < options_.size(); ++index)
        if (options_[index].name == name) return &options_[index];
    return nullptr;
}

std::string OptionSet::Read(const std::vector<std::string>& args, std::size_t& i,
                            bool stopAtPositional, Reading& reading, bool& help) const {
    // Resizing keeps existing counts, so one Reading can be carried through several calls and
    // still catch an option repeated across them.
    reading.seen.resize(options_.size());
    for (; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Only a word in option position asks for help: in "--out -h" the "-h" has already been
        // taken as the value.
        if (IsHelp(word)) {
            help = true;
            return {};
        }
        if (!IsOptionWord(word)) {
            if (stopAtPositional) return {};
            if (!positionals_) return "unexpected argument '" + word + "'";
            if (positionals_->rest) {
                positionals_->into->insert(positionals_->into->end(), args.begin() + long(i),
                                           args.end());
                reading.positionals += args.size() - i;
                i = args.size();
                return {};
            }
            if (reading.positionals == positionals_->max)
                return "unexpected argument '" + word + "'";
            positionals_->into->push_back(word);
            ++reading.positionals;
            continue;
        }
        // "--name=value" is "--name value" in one word.
        const std::size_t equals = word.find('=');
        // Without "=" equals is npos and the name is the whole word; otherwise the first "="
        // splits it, so "--out=a=b" gives the value "a=b".
        const std::string name = word.substr(0, equals);
        std::size_t index = 0;
        const Option* option = Find(name, index);
        if (!option) return "unknown option '" + name + "'";
        if (reading.seen[index] > 0 && !option->repeatable)
            return name + " is given more than once";
        ++reading.seen[index];
        std::string value;
        if (option->IsFlag()) {
            if (equals != std::string::npos) return name + " takes no value";
        } else if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next word is taken whatever it looks like, which lets "--first -3" pass a
            // negative number although "-3" alone would count as an option.
            value = args[++i];
        } else {
            return name + " needs a value";
        }
        std::string problem = option->read(value);
        if (!problem.empty()) return name + ": " + problem;
    }
    return {};
}

std::string OptionSet::TakeOptions(std::vector<std::string>& words, std::size_t from,
                                   std::vector<std::string>& taken) const {
    // With from 1 and a valued option "--n", the words "run x --n 3 y" leave "run x y" and move
    // "--n 3" to taken.
    std::vector<std::string> kept(words.begin(), words.begin() + long(from));
    for (std::size_t i = from; i < words.size(); ++i) {
        const std::string& word = words[i];
        std::size_t index = 0;
        const Option* option =
            IsOptionWord(word) ? Find(word.substr(0, word.find('=')), index) : nullptr;
        // Unknown options stay in place without complaint, since they may belong to the other
        // parser.
        if (!option) {
            kept.push_back(word);
            continue;
        }
        taken.push_back(word);
        if (option->IsFlag() || word.find('=') != std::string::npos) continue;
        // This return comes before words is replaced, so on failure words is unchanged while taken
        // already holds the option.
        if (i + 1 == words.size()) return option->name + " needs a value";
        taken.push_back(words[++i]);
    }
    words = std::move(kept);
    return {};
}

std::string OptionSet::Complete(const Reading& reading, const std::string& who) const {
    auto needs = [&who](const std::string& what) {
        return who.empty() ? what + " is required" : who + " needs " + what;
    };
    // A Reading that never went through Read has an empty seen, and the size test makes its
    // required options count as missing.
    for (std::size_t i = 0; i < options_.size(); ++i)
        if (options_[i].required && (i >= reading.seen.size() || reading.seen[i] == 0))
            return needs(options_[i].Synopsis());
    if (positionals_ && reading.positionals < positionals_->min) return needs(positionals_->name);
    return {};
}

std::vector<std::string> OptionSet::Synopsis() const {
    std::vector<std::string> parts;
    // Plain arguments lead the line, but a Rest goes last, because options after its first word
    // would be swallowed by it.
    if (positionals_ && !positionals_->rest) parts.push_back(positionals_->Synopsis());
    for (const Option& option : options_) {
        std::string part = option.required ? option.Synopsis() : '[' + option.Synopsis() + ']';
        // The dots go outside the brackets: an optional repeatable option reads "[--set K]...".
        parts.push_back(option.repeatable ? part + "..." : part);
    }
    if (positionals_ && positionals_->rest) parts.push_back(positionals_->Synopsis());
    return parts;
}

} // namespace base::cli
