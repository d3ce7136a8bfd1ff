#pragma once
// PopUpCosmeticUnlock: shows a won cosmetic (picture and localised name).
// Auto-closing, it closes CLOSED_DELAY seconds (scaled time) after Config;
// its close button closes it at once. Whichever comes first awards (with
// awardOnClose: the cosmetic is unlocked and equipped) and runs the close
// callback, each at most once; the other does nothing. The device's back
// button does not close it. The elements are held as handles.

#include <functional>
#include <memory>

#include "core/ui/popups/pop_up_base.h"
#include "core/ui/popups/pop_up_button_bindings.h"
#include "engine/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "template/cosmetics/cosmetic_data.h"

class PopUpCosmeticUnlock : public SVUserInterface::PopUpBase {
public:
    using Buttons = SVUserInterface::PopUpButtonBindings<PopUpCosmeticUnlock>;
    static const Buttons::Entry BUTTON_HANDLERS[1];
    Buttons& GetButtons() { return m_buttons; }

    static constexpr const char* RESOURCE_PATH = "Prefabs/Popups/PopUpCosmeticUnlock";
    static constexpr float CLOSED_DELAY = 2.0f;

    void SetElements(Engine::Image* displayImage, Engine::Text* displayName) {
        m_displayImage = displayImage;
        m_displayName = displayName;
    }
    void Config(std::shared_ptr<CosmeticData> unlockData, std::function<void()> closeCallback, bool autoClose,
                bool awardOnClose);
    void OnCloseButtonPressed();
    bool AllowHardBackButtonPress() const override { return false; }

protected:
    void OnCloned(const Engine::CloneMap& map) override;

private:
    Engine::Routine CloseAfterDelay();
    // Awards and runs the close callback once, then closes.
    void Finish();

    Engine::Ref<Engine::Image> m_displayImage;
    Engine::Ref<Engine::Text> m_displayName;
    std::shared_ptr<CosmeticData> m_unlockData;
    std::function<void()> m_closeCallback;
    bool m_autoAwardUnlock = false;
    bool m_finished = false;
    Buttons m_buttons;
};
