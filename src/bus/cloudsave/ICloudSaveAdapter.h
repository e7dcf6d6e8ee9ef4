// ICloudSaveAdapter: what the cloud save service needs of the game — its snapshot built from
// the stored progress, the merge of a local and a remote snapshot, writing one back, and the
// snapshot's text form.
#pragma once

#include <string>

#include "wire/GameCloudSaveData.h"

namespace Bus {

class ICloudSaveAdapter {
  public:
    virtual ~ICloudSaveAdapter() = default;
    virtual GameCloudSaveData BuildSnapshot() = 0;
    // Either side may be missing (null).
    virtual GameCloudSaveData Merge(const GameCloudSaveData* localData,
                                    const GameCloudSaveData* remoteData) = 0;
    virtual void ApplySnapshot(const GameCloudSaveData* snapshot) = 0;
    virtual std::string Serialize(const GameCloudSaveData* snapshot) = 0;
    virtual GameCloudSaveData Deserialize(const std::string& json) = 0;
};

} // namespace Bus
