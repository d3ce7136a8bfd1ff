/*
 * Sends both the back button and a backdrop click to the screen manager's PopScreen, if a manager
 * exists.
 */
#include "core/ui/screen.h"

#include "core/ui/screen_manager.h"

namespace SVUserInterface {

void Screen::OnBackPressed() {
    if (auto* manager = ScreenManager::Instance()) manager->PopScreen();
}

void Screen::OnBlackClicked() {
    if (auto* manager = ScreenManager::Instance()) manager->PopScreen();
}

}  // namespace SVUserInterface
