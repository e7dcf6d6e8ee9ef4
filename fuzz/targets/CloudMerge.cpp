// The cloud save's snapshot merge on any bytes: two snapshot texts (the local one before the
// first newline, the server's after it) read as the game reads them, then merged. A text that
// is not a snapshot, or holds values no progress can have, reads as an empty snapshot; the merge
// must never take progress away (each counter at least both sides', the spin time one of the
// two), and what it gives must survive its own text form unchanged. The first byte picks the
// device culture the spin times are read by.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "app/cloud/TangleCloudSaveAdapter.h"
#include "host/Log.h"
#include "host/device/Device.h"
#include "host/engine/Engine.h"

namespace {

void Require(bool holds, const char* what, const Bus::GameCloudSaveData& merged) {
    if (holds) return;
    std::fprintf(stderr, "merge broke its promise: %s (merged: %s)\n", what,
                 Bus::WriteJson(merged).c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Never destroyed: an engine must not outlive the thread's own state, which ends first at
    // exit.
    static host::Engine& engine = *[] {
        host::Log::SetEchoToStderr(false); // every refused snapshot is a warning
        return new host::Engine;
    }();
    static const char* const cultures[] = {"en-US", "de-DE", "ja-JP", "fr-FR", "ar-SA", ""};
    host::Device::Of(engine).cultureName = cultures[data[0] % std::size(cultures)];
    std::string text = fuzz::Text(data + 1, size - 1);
    size_t split = text.find('\n');
    std::string localText = text.substr(0, split);
    std::string remoteText = split == std::string::npos ? "" : text.substr(split + 1);

    tangle::TangleCloudSaveAdapter adapter;
    Bus::GameCloudSaveData local = adapter.Deserialize(localText);
    Bus::GameCloudSaveData remote = adapter.Deserialize(remoteText);
    Bus::GameCloudSaveData merged = adapter.Merge(&local, &remote);

    Require(merged.level >= local.level && merged.level >= remote.level, "level", merged);
    Require(merged.coins_amount >= local.coins_amount && merged.coins_amount >= remote.coins_amount,
            "coins", merged);
    Require(merged.item_shuffle_count >= local.item_shuffle_count &&
                merged.item_shuffle_count >= remote.item_shuffle_count,
            "shuffle items", merged);
    Require(merged.item_force_collect_count >= local.item_force_collect_count &&
                merged.item_force_collect_count >= remote.item_force_collect_count,
            "collect items", merged);
    Require(merged.last_spin_time == local.last_spin_time ||
                merged.last_spin_time == remote.last_spin_time,
            "the spin time is one of the two", merged);
    Require(adapter.Deserialize(adapter.Serialize(&merged)) == merged, "the text form", merged);
    Require(adapter.Merge(&local, nullptr) == local && adapter.Merge(nullptr, &remote) == remote,
            "a missing side", merged);
    return 0;
}
