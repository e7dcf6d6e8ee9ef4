// EngineFwd: the engine's name alone, for code that passes an engine along or keeps a reference
// to one (a component's engine(), a service's owner). Calling the engine needs Engine.h, which
// brings the world, the scenes, the clock and the task queues with it.
#pragma once

namespace host {

class Engine;

} // namespace host
