/*
 * Turns change notices into uploads of the game's snapshot, with at most one save task running at
 * a time. MarkDirty and SaveNow set isDirty and lead, through a timer or directly, to
 * QueueImmediateSave, which starts SaveRoutine. That loop calls Sync until one download has
 * succeeded, then Upload until no change is left. Both report through their ok argument, and a
 * failure hands the work back to the timer. The flags isDirty, saving, saveQueuedAfterCurrent and
 * delayedSavePending tie the tasks together, so the order in which they are set and cleared
 * matters.
 */
#include "bus/cloudsave/CloudSaveService.h"

#include <optional>
#include <utility>

#include "bus/config/GoogleSdkLocalConfig.h"
#include "bus/server/GameServerApi.h"
#include "host/Log.h"
#include "wire/ApiEnvelope.h"
#include "wire/GameSnapshot.h"

namespace Bus {

namespace {

// The refusal of a snapshot an error answer carries in its envelope, if it is one.
std::optional<SnapshotRefusal> RefusalOf(const ServiceResult<AnyJson>& result) {
    // Only status 400 with a body can count as a refusal. Any other failure gives nullopt, which
    // Upload treats as worth retrying.
    if (result.StatusCode != 400 || result.RawBody.empty()) return std::nullopt;
    auto envelope = ReadJson<ApiEnvelope<AnyJson>>(result.RawBody);
    if (!envelope.value) return std::nullopt;
    return SnapshotRefusalOf(envelope.value->code);
}

} // namespace

CloudSaveService::CloudSaveService(GameServerApi& api, std::unique_ptr<ICloudSaveAdapter> a,
                                   const GoogleSdkLocalConfig& config)
    : gameServerApi(api), adapter(std::move(a)), cloudSaveKey(config.GetCloudSaveKey()) {}

void CloudSaveService::TryInitialSync(host::Component& host, DoneCallback onCompleted) {
    host.StartTask(InitialSyncRoutine(&host, std::move(onCompleted)));
}

void CloudSaveService::MarkDirty(host::Component& host, const std::string&,
                                 bool canUseOnlineFeatures) {
    // Set even when the player is offline: no task starts then, but the flag makes the next sync
    // or save include the change.
    isDirty = true;
    if (!canUseOnlineFeatures) return;
    if (saving)
        saveQueuedAfterCurrent = true;
    else if (!delayedSavePending)
        StartDelayedSave(host);
}

void CloudSaveService::SaveNow(host::Component& host, const std::string&,
                               bool canUseOnlineFeatures) {
    isDirty = true;
    if (!canUseOnlineFeatures) return;
    // The immediate save covers the change the timer was waiting for, so leaving the timer running
    // would only wake up for nothing.
    CancelDelayedSave(host);
    QueueImmediateSave(host);
}

void CloudSaveService::CancelDelayedSave(host::Component&) {
    if (!delayedSavePending) return;
    delayedSaveTask.Stop();
    delayedSavePending = false;
}

void CloudSaveService::QueueImmediateSave(host::Component& host) {
    if (saving) {
        saveQueuedAfterCurrent = true;
        return;
    }
    // Set before the task starts, so a routine that finishes inside StartTask does not have its
    // own reset to false overwritten.
    saving = true;
    saveTask = host.StartTask(SaveRoutine(&host));
}

void CloudSaveService::StartDelayedSave(host::Component& host) {
    delayedSavePending = true;
    delayedSaveTask = host.StartTask(DelayedSaveRoutine(&host));
}

host::Task CloudSaveService::Sync(host::Component* host, bool& ok) {
    GameCloudSaveData local = adapter->BuildSnapshot();
    std::optional<ServiceResult<CloudSaveLoadData>> result;
    gameServerApi.LoadCloudData(host, cloudSaveKey,
                                [&](ServiceResult<CloudSaveLoadData> r) { result = std::move(r); });
    // The callback writes into this coroutine's frame, so the routine stays suspended here until
    // the answer has been stored.
    co_await host::Wait::Until([&] { return result.has_value(); });
    ok = result->Success;
    if (!ok) {
        host::Log::Warning("CloudSaveService: cloud copy not loaded; the local progress is kept. "
                           "status=" +
                           std::to_string(result->StatusCode) +
                           " message=" + StrOrEmpty(result->ErrorMessage));
        co_return;
    }
    // Set before the check for an empty copy: a successful answer without data also counts as
    // read, otherwise a new player could never upload.
    synced = true;
    if (!result->Data || IsNullOrEmpty(result->Data->value)) {
        host::Log::Info("CloudSaveService: no cloud copy yet.");
        co_return;
    }
    GameCloudSaveData remote = adapter->Deserialize(*result->Data->value);
    GameCloudSaveData merged = adapter->Merge(&local, &remote);
    adapter->ApplySnapshot(&merged);
    host::Log::Info("CloudSaveService: cloud copy merged. level=" + std::to_string(merged.level) +
                    " coins=" + std::to_string(merged.coins_amount));
}

host::Task CloudSaveService::InitialSyncRoutine(host::Component* host, DoneCallback onCompleted) {
    bool ok = false;
    co_await Sync(host, ok);
    // Called whether or not the sync succeeded, so a failed download does not hold up the caller.
    if (onCompleted) onCompleted();
    // Changes made before the sync (or a sync that could not reach the server) go up now, or
    // once the server answers again.
    if (isDirty || !ok) SaveNow(*host, "initial_sync_resume", true);
}

host::Task CloudSaveService::DelayedSaveRoutine(host::Component* host) {
    co_await host::Wait::Seconds(DelayedSaveSeconds);
    // Cleared before the save is queued, so that a failing SaveRoutine can start a new timer.
    delayedSavePending = false;
    if (isDirty) QueueImmediateSave(*host);
}

host::Task CloudSaveService::Upload(host::Component* host, bool& ok) {
    GameCloudSaveData snapshot = adapter->BuildSnapshot();
    if (refused && SameProgress(*refused, snapshot)) {
        // The server said no to this progress already; asking again would only hear it again.
        ok = true;
        co_return;
    }
    CloudSaveRequest request;
    request.key = cloudSaveKey;
    request.value = adapter->Serialize(&snapshot);
    std::optional<ServiceResult<AnyJson>> result;
    gameServerApi.SaveCloudData(host, request,
                                [&](ServiceResult<AnyJson> r) { result = std::move(r); });
    // Counts requests handed to the server API, including failed ones; a skipped refused snapshot
    // is not counted.
    ++uploadsSent;
    co_await host::Wait::Until([&] { return result.has_value(); });
    ok = result->Success;
    if (ok) {
        refused.reset();
        co_return;
    }
    if (std::optional<SnapshotRefusal> refusal = RefusalOf(*result)) {
        // Not a failure to try again: the same progress would be refused again. The local
        // progress stays; the next change of it goes up as usual.
        refused = snapshot;
        ok = true;
        host::Log::Info("CloudSaveService: the server did not take the snapshot; the local "
                        "progress is kept and this snapshot is not sent again. code=" +
                        std::string(SnapshotRefusalName(*refusal)));
        co_return;
    }
    host::Log::Warning("CloudSaveService: upload failed; it is tried again later. status=" +
                       std::to_string(result->StatusCode) +
                       " message=" + StrOrEmpty(result->ErrorMessage));
}

host::Task CloudSaveService::SaveRoutine(host::Component* host) {
    bool failed = false;
    while (isDirty || saveQueuedAfterCurrent) {
        saveQueuedAfterCurrent = false;
        if (!isDirty) break;
        if (!synced) {
            bool ok = false;
            co_await Sync(host, ok);
            if (!ok) {
                failed = true;
                break;
            }
        }
        // Cleared before the upload, not after it. If a change arrives while the request is in
        // flight, MarkDirty sets the flag again and the loop makes a second pass with a new
        // snapshot; clearing it afterwards would lose that change.
        isDirty = false;
        bool ok = false;
        co_await Upload(host, ok);
        if (!ok) {
            // Restores the flag cleared above, since DelayedSaveRoutine queues a save only while
            // it is set.
            isDirty = true;
            failed = true;
            break;
        }
    }
    saving = false;
    if (failed && !delayedSavePending) StartDelayedSave(*host);
}

} // namespace Bus
