/*
 * Turns a kind of level event into its fixed lower-case word through one switch.
 */
#include "game/flow/LevelEventSink.h"

namespace tangle {

const char* LevelEventName(LevelEventKind kind) {
    switch (kind) {
    case LevelEventKind::Start:
        return "start";
    case LevelEventKind::Win:
        return "win";
    case LevelEventKind::Fail:
        return "fail";
    case LevelEventKind::Retry:
        return "retry";
    case LevelEventKind::Skip:
        return "skip";
    case LevelEventKind::Revive:
        return "revive";
    case LevelEventKind::Quit:
        return "quit";
    }
    // Reached only by a value outside the listed kinds, which then reads as a start.
    return "start";
}

} // namespace tangle
