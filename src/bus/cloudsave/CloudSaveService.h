// CloudSaveService: keeps the player's progress on the game server. Once signed in it runs
// one initial sync (download, merge with the local state, apply); from then on it uploads a
// fresh snapshot ten seconds after the first change of a quiet period (later changes do not
// restart the wait), at once when asked, and once more right after an upload during which
// something changed. What a snapshot holds is the adapter's business.
//
// Nothing is uploaded before the cloud copy has been read once: a device whose initial sync
// failed (server down) would otherwise overwrite another device's progress with its own. A
// failed download or upload leaves the local state as it is and is tried again after the same
// ten seconds, for as long as the server does not answer. A snapshot the server refuses (its
// answer names why: wire/GameSnapshot.h) is not tried again: the local progress stays, and only
// a change of it is sent.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bus/bootstrap/OnlineServices.h"
#include "bus/cloudsave/ICloudSaveAdapter.h"
#include "host/time/Task.h"

namespace Bus {

class GameServerApi;
struct GoogleSdkLocalConfig;

class CloudSaveService final : public ICloudSaveService {
  public:
    static constexpr float DelayedSaveSeconds = 10.f;

    CloudSaveService(GameServerApi& gameServerApi, std::unique_ptr<ICloudSaveAdapter> adapter,
                     const GoogleSdkLocalConfig& config);

    void TryInitialSync(host::Component& host, DoneCallback onCompleted) override;
    void MarkDirty(host::Component& host, const std::string& reason,
                   bool canUseOnlineFeatures) override;
    void SaveNow(host::Component& host, const std::string& reason,
                 bool canUseOnlineFeatures) override;
    void CancelDelayedSave(host::Component& host);
    void QueueImmediateSave(host::Component& host);

    bool IsDirty() const { return isDirty; }
    bool IsSaving() const { return saving; }
    bool HasDelayedSave() const { return delayedSavePending; }
    // The cloud copy has been read (and merged) at least once this run.
    bool HasSynced() const { return synced; }
    int UploadsSent() const { return uploadsSent; }
    // The server refused the last snapshot it was sent: that progress is not sent again.
    bool HoldsRefusedSnapshot() const { return refused.has_value(); }

  private:
    host::Task InitialSyncRoutine(host::Component* host, DoneCallback onCompleted);
    host::Task DelayedSaveRoutine(host::Component* host);
    host::Task SaveRoutine(host::Component* host);
    // Downloads, merges and applies; false when the server did not answer with a success.
    host::Task Sync(host::Component* host, bool& ok);
    host::Task Upload(host::Component* host, bool& ok);
    void StartDelayedSave(host::Component& host);

    GameServerApi& gameServerApi;
    std::unique_ptr<ICloudSaveAdapter> adapter;
    std::string cloudSaveKey;
    bool isDirty = false;
    bool saveQueuedAfterCurrent = false;
    bool synced = false;
    bool saving = false;
    bool delayedSavePending = false;
    int uploadsSent = 0;
    std::optional<GameCloudSaveData> refused; // the progress the server last refused
    host::TaskHandle delayedSaveTask;
    host::TaskHandle saveTask;
};

} // namespace Bus
