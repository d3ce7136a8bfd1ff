#pragma once
// The store's configuration component on the boot scene: the templates of
// the special-offer and subscription pop-ups and the build's own switch for
// subscriptions. The market manager reads it through MarketManager::IDelegate.

#include "engine/component.h"
#include "engine/ref.h"
#include "store/economy/market_manager.h"

namespace Engine {
class GameObject;
}

namespace SVMarket {

class MarketInterface : public Engine::Component, public MarketManager::IDelegate {
public:
    Engine::GameObject* GetSpecialOfferTemplate() override { return m_templateSpecialOffer.Get(); }
    Engine::GameObject* GetSubscriptionFullScreenTemplate() override { return m_templateSubscriptionFullScreen.Get(); }
    bool GetSubscriptionsClientSwitchEnabled() override { return m_subscriptionsClientSwitchEnabled; }

    void SetTemplateSpecialOffer(Engine::GameObject* templateObject) { m_templateSpecialOffer = templateObject; }
    void SetTemplateSubscriptionFullScreen(Engine::GameObject* templateObject) {
        m_templateSubscriptionFullScreen = templateObject;
    }
    void SetSubscriptionsClientSwitchEnabled(bool enabled) { m_subscriptionsClientSwitchEnabled = enabled; }

    // Registers "SVMarket.MarketInterface" with its fields "templateSpecialOffer",
    // "templateSubscriptionFullScreen" (object references) and
    // "subscriptionsClientSwitchEnabled" (bool).
    static void RegisterComponentType();

private:
    // Scene objects; read as none once destroyed.
    Engine::Ref<Engine::GameObject> m_templateSpecialOffer;
    Engine::Ref<Engine::GameObject> m_templateSubscriptionFullScreen;
    bool m_subscriptionsClientSwitchEnabled = false;
};

}  // namespace SVMarket
