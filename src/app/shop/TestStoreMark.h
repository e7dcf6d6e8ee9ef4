// Whether the coin shop tells the player that its store is the stand-in, where no money moves:
// so in the browser, which has no store of its own.
#pragma once

#include "host/engine/Engine.h"

namespace tangle::shop {

struct TestStoreMark {
    static constexpr const char* LabelName = "TestStoreLabel";
    static constexpr const char* Text = "Test store: no real payments";

    bool shown = false;

    static TestStoreMark& Of(host::Engine& engine) { return engine.Service<TestStoreMark>(); }
};

} // namespace tangle::shop
