#pragma once
// Engine callbacks are a boundary: an exception thrown by game code is
// logged and the frame goes on.

#include <exception>
#include <string>

#include "engine/detail/internal_only.h"
#include "engine/log.h"

namespace Engine::Detail {

template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(std::string(what) + ": " + e.what());
    } catch (...) {
        Log::Exception(std::string(what) + ": unknown exception");
    }
}

}  // namespace Engine::Detail
