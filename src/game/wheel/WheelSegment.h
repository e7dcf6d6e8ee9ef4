// WheelSegment: one segment of the reward wheel, configured with the wheel's screen: what it
// shows and what it pays, and its weight in the random pick.
#pragma once

#include <string>

namespace tangle {

enum class WheelRewardType { Coins = 0, ShuffleItem = 1, ForceCollectItem = 2 };

struct WheelSegment {
    std::string Icon; // a sprite name
    std::string Label;
    WheelRewardType RewardType = WheelRewardType::Coins;
    int Amount = 0;          // coins of a Coins segment
    std::string DisplayText; // drawn on the segment; empty: the decimal Amount
    std::string ItemKey;     // carried along; the prize follows from RewardType
    int ItemCount = 1;       // items of an item segment; below 1 counts as 1
    float Chance = 100;      // weight in the pick
    // Filled in when the wheel sets itself up.
    int Index = 0;
    double CumulativeWeight = 0;

    std::string WheelText() const {
        return DisplayText.empty() ? std::to_string(Amount) : DisplayText;
    }
    int GrantedItemCount() const { return ItemCount < 1 ? 1 : ItemCount; }
};

} // namespace tangle
