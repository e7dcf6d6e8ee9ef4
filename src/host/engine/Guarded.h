// Runs one piece of game code; an exception it throws is logged and the frame goes on, so
// one faulty component cannot stop the world.
#pragma once

#include <exception>

namespace host {

class Component;

// Logs an exception that escaped `what` of the component (or of the engine, when null);
// message is null when the exception was not a std::exception.
void LogEscapedException(const char* what, const Component* source, const char* message);

template <class F> void Guarded(const char* what, const Component* source, F&& run) {
    try {
        run();
    } catch (const std::exception& e) {
        LogEscapedException(what, source, e.what());
    } catch (...) {
        LogEscapedException(what, source, nullptr);
    }
}

} // namespace host
