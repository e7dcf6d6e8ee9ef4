/*
 * Places a pipe turned towards its block's direction, gives it its cell, facing step and roll
 * colours, and binds it to a matching entry in the board's model.
 */
#include "game/board/construction/PipeBuilder.h"

#include "game/board/construction/BoardContext.h"
#include "game/board/construction/BoardNames.h"
#include "game/board/construction/TileGrid.h"
#include "game/board/rolls/Pipe.h"
#include "host/engine/Engine.h"

namespace tangle {

void PipeBuilder::Spawn(const BlockData& block, int x, int y, host::Vec3 position) const {
    host::GameObject* pipeObject =
        engine_.Instantiate(template_, position, TileGrid::Facing(block.targetDirection), owner_,
                            CellName(PipePrefix, x, y));
    if (!pipeObject) return;
    Pipe* pipe = pipeObject->GetComponent<Pipe>();
    if (!pipe) return;
    pipe->x = x;
    pipe->y = y;
    const Position facing = block.PipeFacing();
    pipe->facingX = facing.x;
    pipe->facingY = facing.y;
    // Colours carried over from the template must not mix with the block's. The list has to be
    // complete before AddPipe below, which receives it.
    pipe->rollsToSpawnColorIds.clear();
    for (const AttachmentData& a : block.attachments)
        pipe->rollsToSpawnColorIds.push_back(a.color);
    pipe->Bind(board_,
               board_.model.AddPipe({x, y}, {facing.x, facing.y}, pipe->rollsToSpawnColorIds));
}

} // namespace tangle
