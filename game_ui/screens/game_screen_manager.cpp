/*
 * Translates screen identifiers into template paths and passes each stack operation to the core
 * screen manager, then to the follower if one is set. Both are told in the same order, which keeps
 * their stacks parallel. Either may be absent without stopping the other.
 */
#include "game_ui/screens/game_screen_manager.h"

#include "core/ui/screens/screen_manager.h"
#include "game/no_screens_stand_in.h"
#include "platform/reset_hooks.h"

using SVUserInterface::Screen;
using SVUserInterface::ScreenManager;

namespace {
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, &GameScreenManager::Reset);
}  // namespace

std::string GameScreenManager::GetScreenDir(ScreenID screen) {
    // One bound check is enough: a negative value turns into a huge unsigned index. So 2 gives the
    // game screen's path, while 6 or -1 falls back to slot 0.
    const auto index = static_cast<std::size_t>(screen);
    return index < SCREEN_DIRS.size() ? SCREEN_DIRS[index] : SCREEN_DIRS[0];
}

Screen* GameScreenManager::PushScreen(ScreenID screen, bool pushBehind) {
    ScreenManager* manager = ScreenManager::Instance();
    Screen* made = manager ? manager->PushScreen(GetScreenDir(screen), pushBehind) : nullptr;
    // The follower is told even when no screen was made, so its stack can hold an identifier that
    // has no screen object.
    if (NoScreensStandIn* follower = s_follower.Get()) follower->PushScreen(screen);
    return made;
}

Screen* GameScreenManager::ReplaceScreen(ScreenID screen, bool pushBehind) {
    ScreenManager* manager = ScreenManager::Instance();
    Screen* made = manager ? manager->ReplaceScreen(GetScreenDir(screen), pushBehind) : nullptr;
    if (NoScreensStandIn* follower = s_follower.Get()) follower->ReplaceScreen(screen);
    return made;
}

void GameScreenManager::PopScreen() {
    if (ScreenManager* manager = ScreenManager::Instance()) manager->PopScreen();
    if (NoScreensStandIn* follower = s_follower.Get()) follower->PopScreen();
}

void GameScreenManager::Follow(NoScreensStandIn* standIn) { s_follower = standIn; }

void GameScreenManager::Reset() { s_follower = nullptr; }
