/*
 * Plays the coin reward: the first enable sends the pile's coins towards the balance label,
 * schedules the sound and starts a repeating timer that counts the label up. The flights and the
 * timer run independently of each other. The count of steps shown is what OnDestroy uses to work
 * out the remainder.
 */
#include "game/economy/CoinsAnimation.h"

#include "game/audio/AudioManager.h"
#include "game/economy/CoinsManager.h"
#include "host/tween/Tween.h"
#include "host/ui/text/Text.h"

namespace tangle {

namespace {
constexpr float StaggerPerCoin = 0.1f;
constexpr float PayoutPeriod = 0.1f;
constexpr float SoundDelay = 1.f;
} // namespace

CoinsAnimation::CoinsAnimation() {
    Method("CountCoins", &CoinsAnimation::CountCoins);
    Method("PlayCoinSound", &CoinsAnimation::PlayCoinSound);
    Method("GiveCoins", &CoinsAnimation::GiveCoins);
}

void CoinsAnimation::OnEnable() {
    if (started_) return;
    started_ = true;
    // The target must be read before CountCoins, which aims its tweens at it; without a label
    // targetPos keeps its value.
    if (coins && coins->collectedCoinsText) {
        host::Vec3 label = coins->collectedCoinsText->transform()->position();
        targetPos = {label.x, label.y};
    }
    CountCoins();
    Invoke("PlayCoinSound", SoundDelay);
    InvokeRepeating("GiveCoins", PayoutPeriod, PayoutPeriod);
}

void CoinsAnimation::CountCoins() {
    if (!pileOfCoins) return;
    pileOfCoins->SetActive(true);
    const auto children = pileOfCoins->transform()->children();
    for (size_t i = 0; i < children.size(); ++i) {
        host::Transform* coin = children[i];
        // The fourth coin (i = 3) waits 0.3 and grows, flies from 0.8 to 1.6, and shrinks away
        // from 1.8.
        float d = StaggerPerCoin * float(i);
        host::Tween::Scale(coin, 0.8f, 0.3f).SetDelay(d).SetEase(host::Ease::OutBack);
        host::Tween::Move(coin, {targetPos.x, targetPos.y, 0}, 0.8f)
            .SetDelay(d + 0.5f)
            .SetEase(host::Ease::InBack);
        host::Tween::Rotate(coin, {0, 0, 0}, 0.5f).SetDelay(d + 0.5f).SetEase(host::Ease::Flash);
        host::Tween::Scale(coin, 0.f, 0.3f).SetDelay(d + 1.5f).SetEase(host::Ease::OutBack);
    }
}

void CoinsAnimation::PlayCoinSound() {
    if (audio) audio->Play("Coins");
}

void CoinsAnimation::GiveCoins() {
    ++count;
    // The last step stops the timer but still shows its own coins below.
    if (count >= PayoutSteps) CancelInvoke("GiveCoins");
    if (coins) coins->ShowCreditedCoins(CoinsPerStep);
}

// Cut short: the label shows the rest of the reward at once.
void CoinsAnimation::OnDestroy() {
    // Stopped after 10 steps, this shows (25 − 10) × 2 = 30 coins.
    if (started_ && count < PayoutSteps && coins)
        coins->ShowCreditedCoins((PayoutSteps - count) * CoinsPerStep);
}

} // namespace tangle
