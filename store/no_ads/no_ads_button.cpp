/*
 * Keeps the button's visibility in step with the purchase state and starts the purchase when
 * pressed. Awake connects the store events and the press, and they all lead to Configure or Press.
 * Configure works out visibility afresh on each call, so repeated or reordered events do no harm.
 */
#include "store/no_ads/no_ads_button.h"

#include "backend/services/products/market_access.h"
#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "platform/net/reachability.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/manager/game_settings_access.h"
#include "settings/sections/gameplay/gameplay_settings.h"
#include "store/events/market_events.h"

namespace SVMarket {

void NoAdsButton::RegisterComponentType() { Engine::ComponentRegistry::Register<NoAdsButton>(); }

// The subscriptions last until OnDestroy and are not tied to visibility, so a button that
// Configure has hidden can still be shown by a later event.
void NoAdsButton::Awake() {
    m_onProductsFetched = SVCore::Events::EventSubscription(MarketEvents::ProductsFetched, this, &NoAdsButton::Configure);
    m_onProductPurchased =
        SVCore::Events::EventSubscription(MarketEvents::ProductPurchased, this, &NoAdsButton::Configure);
    // As the two visibility controls do.
    m_onInventoryFetched =
        SVCore::Events::EventSubscription(MarketEvents::InventoryFetched, this, &NoAdsButton::Configure);
    if (auto* button = GetGameObject()->GetComponent<Engine::Button>()) {
        m_button = button;
        m_pressListener = button->AddListener([this] { Press(); });
    }
}

void NoAdsButton::Start() { Configure(); }

void NoAdsButton::OnDestroy() {
    SVCore::Utils::BaseBehaviour::OnDestroy();
    m_onProductsFetched.Reset();
    m_onProductPurchased.Reset();
    m_onInventoryFetched.Reset();
    // The listener captures this, so it must be removed if the engine button still exists; the
    // reference gives null once that is gone.
    if (Engine::Button* button = m_button.Get()) button->RemoveListener(m_pressListener);
}

void NoAdsButton::Configure() {
    auto settings = SVGameSettings::GameSettings::GameSettingsAccess::GetGameSettings();
    if (!settings || !settings->gameplaySettings) {
        GetGameObject()->SetActive(false);
        return;
    }
    GetGameObject()->SetActive(!Stelvo::HasPurchasedNoAds() && settings->gameplaySettings->showNoAds);
}

void NoAdsButton::Press() {
    if (!Platform::Reachability::IsReachable()) {
        Stelvo::ShowPopUpInfo();
        return;
    }
    Stelvo::SendEvent("no_ads_pressed");
    // The purchase may end after this button is gone.
    Engine::Ref<NoAdsButton> self(this);
    // The product and result are ignored because Configure asks HasPurchasedNoAds itself.
    SVServer::MarketAccess::BuyNoAds([self](SVServer::MarketAccess::ProductPtr, SVServer::IMarketProducts::PurchaseResult) {
        if (NoAdsButton* button = self.Get()) button->Configure();
    });
}

}  // namespace SVMarket
