#pragma once
// Registers the game template's scene components with the engine, so that
// scenes and prefabs create them by name. Safe to call more than once.

namespace SVGameplay {

void RegisterTemplateComponentTypes();

}  // namespace SVGameplay
