/*
 * Turns one block of level data into a roll on the board. Spawn creates the piece, enters it in
 * the board's model, binds the two through the returned id and then sets up its look and any link
 * to a partner. Pieces find each other by cell name, so a connected roll looks up its neighbour
 * under the name of the next cell, and the spawn order of a pair decides which end carries the
 * ring.
 */
#include "game/board/construction/RollBuilder.h"

#include "game/board/construction/BoardContext.h"
#include "game/board/construction/BoardNames.h"
#include "game/board/construction/TileGrid.h"
#include "game/board/level/Palette.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rolls/Spool.h"
#include "host/engine/Engine.h"
#include "host/render/Render.h"

namespace tangle {

namespace {

void SetActive(const host::Ref<host::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

BoardModel::RollSetup Setup(const BlockData& block, int x, int y) {
    const BlockState& state = block.state;
    return {.cell = {x, y},
            .colorId = state.color,
            .hidden = state.isHidden,
            .frozen = state.isFrozen,
            .locked = state.isLocked,
            .hasKey = state.isKey,
            .connected = block.IsConnected(),
            .partnerStep = {block.targetDirection.x, block.targetDirection.y}};
}

} // namespace

void RollBuilder::Spawn(const BlockData& block, int x, int y, host::Vec3 position,
                        bool inFrontRow) const {
    host::GameObject* rollObject = engine_.Instantiate(
        rollTemplate_, position, host::Quat::Identity(), owner_, CellName(RollPrefix, x, y));
    if (!rollObject) return;
    Roll* roll = rollObject->GetComponent<Roll>();
    if (!roll) return;
    // The model gets its entry only once the piece and its Roll component exist, so a failed
    // instantiation leaves no model roll without a piece.
    RollId id = board_.model.AddRoll(Setup(block, x, y));
    roll->Bind(board_, id);
    SetupState(*roll, block);
    if (block.IsConnected()) SetupMergeRing(*rollObject, *roll, block, position);
    if (inFrontRow) {
        board_.model.MakeMovable(id);
        roll->CanMove();
    }
}

void RollBuilder::SetupState(Roll& roll, const BlockData& block) const {
    const BlockState& state = block.state;
    roll.colorId = state.color;
    host::Color color = PaletteColor(palette_, roll.colorId);
    PaintRollModel(roll.rollModel.get(), color);
    // A hidden roll's raised model is already painted above; its sunk model is switched off here
    // and stays unpainted.
    if (state.isHidden) {
        roll.ShowPart(roll.hideModelObj, roll.hideModelTemplate);
        SetActive(roll.notMovableModel, false);
    } else {
        PaintRollModel(roll.notMovableModel.get(), color);
    }
    if (state.isFrozen) {
        roll.ShowPart(roll.frozenObj, roll.frozenTemplate);
        roll.isFrozen = true;
    }
    // A block flagged as both key and lock shows only the key, although Setup hands both flags to
    // the model.
    if (state.isKey)
        roll.ShowPart(roll.keyObj, roll.keyTemplate);
    else if (state.isLocked)
        roll.ShowPart(roll.lockObj, roll.lockTemplate);
}

void RollBuilder::SetupMergeRing(host::GameObject& rollObject, Roll& roll, const BlockData& block,
                                 host::Vec3 position) const {
    int dx = block.targetDirection.x;
    int dy = block.targetDirection.y;
    // For a pair at (2, 3) and (3, 3) spawned in that order, the first looks one step (1, 0)
    // ahead, finds nothing and gets a ring turned 90°. The second looks back by (-1, 0), finds the
    // first roll and adds no second ring. A piece without a Roll component, such as one found
    // under the pipe name, does not count as a partner here.
    host::GameObject* partner = FindPartner(engine_, rollObject.name(), dx, dy);
    if (!partner || !partner->GetComponent<Roll>())
        engine_.Instantiate(mergeRingTemplate_, position, TileGrid::Facing({dx, dy}),
                            rollObject.transform());
    roll.isConnectedRoll = true;
    roll.targetRollDirection = {float(dx), float(dy)};
}

host::GameObject* RollBuilder::FindPartner(const host::Engine& engine, const std::string& name,
                                           int dx, int dy) {
    auto cell = ParseCellName(name);
    if (!cell) return nullptr;
    int x = cell->x + dx;
    int y = cell->y + dy;
    if (auto* roll = engine.Find(CellName(RollPrefix, x, y))) return roll;
    return engine.Find(CellName(PipePrefix, x, y));
}

} // namespace tangle
