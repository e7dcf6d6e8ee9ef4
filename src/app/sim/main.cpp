// tangle-sim: plays one level headless and prints the outcome as one JSON line.
#include <iostream>
#include <string>
#include <vector>

#include "app/sim/SimOptions.h"
#include "app/sim/SimRunner.h"

int main(int argc, char** argv) {
    using namespace tangle::sim;
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseSimOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "tangle-sim: " << parsed.error << "\n"
                  << "Run tangle-sim --help for usage.\n";
        return ExitBadInput;
    }
    if (parsed.options.help) {
        std::cout << SimUsage();
        return ExitOk;
    }
    return RunSim(parsed.options, std::cout, std::cerr);
}
