/*
 * Gathers flow flags, roll counts and window positions into one JSON object, then swaps it into
 * place through a temporary file. Positions are in pixels with y counted down from the top.
 */
#include "app/desktop/StateFile.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/GameplayScene.h"
#include "game/board/construction/BoardRegistry.h"
#include "game/board/rolls/Roll.h"
#include "game/flow/GameManager.h"
#include "host/engine/Engine.h"
#include "host/render/Camera.h"
#include "host/ui/tree/RectTransform.h"

namespace tangle::desktop {

bool WriteStateFile(host::Engine& engine, const std::filesystem::path& file, int width,
                    int height) {
    nlohmann::ordered_json j;
    j["frame"] = engine.FrameCount();
    j["scene"] = engine.ActiveSceneName();
    GameManager* gm = GameManager::Instance(engine);
    j["game_started"] = gm && gm->gameStarted;
    j["won"] = gm && gm->isWin;
    j["lost"] = gm && gm->isRetry;
    auto& rolls = BoardRegistry::Of(engine).Rolls();
    int onBoard = 0;
    nlohmann::ordered_json movable = nlohmann::ordered_json::array();
    // Without a camera the rolls are still counted, but none is listed as movable.
    host::Camera* cam = host::Camera::main();
    for (Roll* r : rolls) {
        // Rolls already moved count neither as on the board nor as movable.
        if (r->isMoved) continue;
        ++onBoard;
        if (!r->isMovable || !cam) continue;
        host::Vec2 p = cam->WorldToScreenPoint(r->transform()->position() + host::Vec3{0, 0.5f, 0},
                                               {float(width), float(height)});
        // Screen y grows upwards here, so it is flipped: 200 in a 960-high window is written as
        // 760.
        movable.push_back(
            {{"name", r->gameObject()->name()}, {"x", p.x}, {"y", float(height) - p.y}});
    }
    j["rolls_on_board"] = onBoard;
    j["movable_rolls"] = movable;
    if (auto* start = engine.Find(GameplayNames::StartButton)) {
        if (auto* rt = start->GetComponent<host::ui::RectTransform>()) {
            host::ui::Rect r = rt->ScreenRect();
            j["start_button"] = {{"x", (r.xMin() + r.xMax()) / 2},
                                 {"y", float(height) - (r.yMin() + r.yMax()) / 2}};
        }
    }
    // The temporary name sits in the same folder, which keeps the rename within one file system.
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        // The inner scope closes the stream, flushing it, before the rename.
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return false;
        out << j.dump() << "\n";
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    return !ec;
}

} // namespace tangle::desktop
