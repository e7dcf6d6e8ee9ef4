// TapHints: the level screen teaches the tap. On the first level a hand points at a roll that
// can go until the player's first tap is taken; on any level, after IdleSeconds without a tap
// while a roll could go, that roll pulses once. Each hint is shown until it has been used once
// — the hand until the first taken tap, the pulse until a tap follows one — and remembered in
// the preference store, so a player who knows them never sees them again. Only shown: the
// hints decide nothing and wait on the game clock.
#pragma once

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace tangle {

class GameManager;
class Roll;
struct BoardContext;

class TapHints : public host::ComponentOf<TapHints> {
  public:
    static constexpr const char* HandUsedKey = "HintTapHandUsed";
    static constexpr const char* PulseUsedKey = "HintIdlePulseUsed";
    static constexpr float IdleSeconds = 8.f;
    static constexpr float HandBobPeriod = 1.1f;

    host::Ref<GameManager> flow;

    // Hears the board's taps; made by the level screen's builder.
    static TapHints& Build(GameManager& flow, BoardContext& board);

    void Update() override;

    // The hand is up, pointing at this roll (none when hidden).
    Roll* HandTarget() const;
    bool HandShown() const;
    // Pulses played on this screen.
    int Pulses() const { return pulses_; }

  private:
    void HearTap(bool accepted);
    bool Playing() const;
    // A roll a tap would send away now, or none.
    Roll* RollThatCanGo() const;
    void ShowHand(Roll& roll);
    void HideHand();
    void BuildHand();
    void PoseHand();

    BoardContext* board_ = nullptr;
    host::Ref<host::GameObject> hand_;
    host::Ref<Roll> handTarget_;
    float idle_ = 0;
    double handShownAt_ = 0;
    bool pulseWaitsForTap_ = false;
    int pulses_ = 0;
};

} // namespace tangle
