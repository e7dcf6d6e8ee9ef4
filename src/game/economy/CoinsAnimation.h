// CoinsAnimation: the coin pile that flies into the balance label and counts the label up by
// its 50 coins in 25 steps of 2. It only shows the reward: whoever decides the reward credits
// it beforehand (CoinsManager::AddCoinsShownLater), so a pile cut short by a scene change loses
// nothing. It runs once, the first time its object becomes active.
#pragma once

#include "host/Math.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace tangle {

class AudioManager;
class CoinsManager;

class CoinsAnimation : public host::ComponentOf<CoinsAnimation> {
  public:
    static constexpr int PayoutSteps = 25;
    static constexpr int CoinsPerStep = 2;
    static constexpr int PileCoins = PayoutSteps * CoinsPerStep;

    host::Ref<host::GameObject> pileOfCoins;
    host::Vec2 targetPos;
    int count = 0;
    // The balance paid into (its label is where the coins fly) and the sound; handed in by the
    // screen that builds the pile.
    host::Ref<CoinsManager> coins;
    host::Ref<AudioManager> audio;

    CoinsAnimation();

    void OnEnable() override;
    void OnDestroy() override;

    void CountCoins();
    void PlayCoinSound();
    void GiveCoins();

  private:
    bool started_ = false;
};

} // namespace tangle
