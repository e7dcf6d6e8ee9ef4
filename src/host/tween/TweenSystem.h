// TweenSystem: the per-engine service that holds the running tweens and advances them once
// per frame in the Tweens phase. Only live tweens cost anything per frame. A tween made
// during a frame (in an Update, or in another tween's OnComplete) first advances in the
// next frame, so it covers exactly its duration of game time from when it was made.
#pragma once

#include <memory>
#include <vector>

namespace host {

class Engine;
class Object;
struct TweenState;

class TweenSystem {
  public:
    explicit TweenSystem(Engine& engine);
    ~TweenSystem();
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // The service of the engine that `target` lives in (the current engine for null or
    // for objects that are neither game objects nor components).
    static TweenSystem& For(const Object* target);

    void Add(std::shared_ptr<TweenState> tween);
    int Kill(const Object* key, bool complete);
    bool IsTweening(const Object* key) const;
    int ActiveCount() const;

  private:
    void Advance();
    void AdmitPending();

    Engine& engine_;
    std::vector<std::shared_ptr<TweenState>> running_;
    std::vector<std::shared_ptr<TweenState>> pending_; // made since the last Tweens phase
};

} // namespace host
