// tangle-sim: plays one level headless and prints the outcome as one JSON line.
#include <iostream>

#include "app/sim/SimOptions.h"
#include "app/sim/SimRunner.h"

int main(int argc, char** argv) {
    using namespace tangle::sim;
    SimOptions options;
    base::cli::CommandLine line = SimCommandLine(options);
    base::cli::ParsedLine parsed;
    if (auto exit = line.ParseMain(argc, argv, parsed, std::cout, std::cerr)) return *exit;
    return RunSim(options, std::cout, std::cerr);
}
