/*
 * Destroys the owning object on start, taking its other components along.
 */
#include "core/debugging/debug_menu.h"

#include "engine/runtime.h"

namespace SVDebug::DebugMenu {

void DebugMenu::Start() { Engine::Destroy(GetGameObject()); }

}  // namespace SVDebug::DebugMenu
