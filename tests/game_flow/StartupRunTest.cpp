// The headless start driver hears the loading view only while it exists: a run made as a
// temporary leaves nothing behind on the engine that a later step could call.
#include <gtest/gtest.h>

#include <sstream>

#include "app/sim/StartupRun.h"
#include "bus/loading/LoadingView.h"
#include "host/engine/Engine.h"

using namespace tangle;

TEST(StartupRun, HearsLoadingStepsOnlyWhileItExists) {
    host::Engine engine;
    Bus::LoadingView::OpenView();
    std::ostringstream lines;
    {
        sim::StartupRun run(engine, &lines);
        Bus::LoadingView::Report(0.25f, "");
        EXPECT_NE(lines.str().find("\"progress\":0.25"), std::string::npos) << lines.str();
    }
    lines.str("");
    Bus::LoadingView::Report(0.5f, "");
    EXPECT_EQ(lines.str(), "") << "a step reached a run that is gone";
}
