/*
 * Makes one pipe piece from a block: the template is instantiated turned to the block's direction,
 * named by its cell, and its Pipe component receives the cell, the facing and the attachment
 * colours in their order.
 */
#include "game/board/build/PipeBuilder.h"

#include "game/board/build/BoardNames.h"
#include "game/board/build/TileGrid.h"
#include "game/board/rolls/Pipe.h"

namespace tangle {

void PipeBuilder::Spawn(const BlockData& block, int x, int y, host::Vec3 position) const {
    host::GameObject* pipeObject =
        engine_.Instantiate(template_, position, TileGrid::Facing(block.targetDirection), owner_);
    if (!pipeObject) return;
    pipeObject->SetName(CellName(PipePrefix, x, y));
    Pipe* pipe = pipeObject->GetComponent<Pipe>();
    if (!pipe) return;
    pipe->x = x;
    pipe->y = y;
    // A step that is no facing emits as the default facing (0, 1) does.
    Position d = block.targetDirection;
    // One axis must be zero and the other one step: (0, -1) passes, while (0, 0), (1, 1) and (0,
    // 2) fall back.
    bool facing = (d.x == 0 && (d.y == 1 || d.y == -1)) || (d.y == 0 && (d.x == 1 || d.x == -1));
    pipe->facingX = facing ? d.x : 0;
    pipe->facingY = facing ? d.y : 1;
    pipe->rollsToSpawnColorIds.clear();
    for (const AttachmentData& a : block.attachments)
        pipe->rollsToSpawnColorIds.push_back(a.color);
}

} // namespace tangle
