/*
 * Back presses and backdrop clicks pop the manager's top screen, which need not be the screen that
 * received them.
 */
#include "core/ui/screens/screen.h"

#include "core/ui/screens/screen_manager.h"

namespace SVUserInterface {

void Screen::OnBackPressed() {
    if (auto* manager = ScreenManager::Instance()) manager->PopScreen();
}

void Screen::OnBlackClicked() {
    if (auto* manager = ScreenManager::Instance()) manager->PopScreen();
}

}  // namespace SVUserInterface
