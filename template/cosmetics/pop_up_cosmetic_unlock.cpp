/*
 * Shows one cosmetic and closes on the button or after a delay. Config fills the view and may
 * start the timer; both ways of closing meet in Finish, guarded by m_finished, which awards the
 * item if asked, runs the callback and closes.
 */
#include "template/cosmetics/pop_up_cosmetic_unlock.h"

#include "engine/prefab.h"
#include "engine/routine.h"
#include "settings/facade/stelvo.h"
#include "template/cosmetics/cosmetic_manager.h"

const PopUpCosmeticUnlock::Buttons::Entry PopUpCosmeticUnlock::BUTTON_HANDLERS[1] = {
    {"OnCloseButtonPressed", &PopUpCosmeticUnlock::OnCloseButtonPressed},
};

void PopUpCosmeticUnlock::Config(std::shared_ptr<CosmeticData> unlockData, std::function<void()> closeCallback,
                                 bool autoClose, bool awardOnClose) {
    m_unlockData = std::move(unlockData);
    m_closeCallback = std::move(closeCallback);
    m_autoAwardUnlock = awardOnClose;
    if (m_unlockData) {
        if (auto* image = m_displayImage.Get()) image->SetSprite(m_unlockData->displayImage);
        if (auto* name = m_displayName.Get()) name->SetText(Stelvo::GetLocalisedText(m_unlockData->localKey));
    }
    if (autoClose) StartRoutine(CloseAfterDelay());
}

void PopUpCosmeticUnlock::OnCloned(const Engine::CloneMap& map) {
    PopUpBase::OnCloned(map);
    m_displayImage = map.Map(m_displayImage.Get());
    m_displayName = map.Map(m_displayName.Get());
    // The button bindings are carried over to the copy as well.
    m_buttons.OnCloned(*this, map);
}

Engine::Routine PopUpCosmeticUnlock::CloseAfterDelay() {
    co_await Engine::WaitForSeconds(CLOSED_DELAY);
    // The button may have closed the pop-up during the wait.
    if (m_finished) co_return;
    Finish();
}

void PopUpCosmeticUnlock::OnCloseButtonPressed() {
    if (m_finished) return;
    Finish();
}

void PopUpCosmeticUnlock::Finish() {
    // Set first, so a close press arriving during the award or the callback does nothing.
    m_finished = true;
    // The award comes before the callback, which can therefore already read the new unlock.
    if (m_autoAwardUnlock && m_unlockData)
        if (CosmeticManager* manager = CosmeticManager::Instance())
            manager->UnlockItemWithClientID(m_unlockData->clientID, true);
    // The callback is moved into a local, so it stays intact while running even if m_closeCallback
    // is set again.
    if (auto callback = std::move(m_closeCallback)) callback();
    Close();
}
