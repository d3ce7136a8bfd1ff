/*
 * Makes the store's configuration component loadable from scene data: the registered callback
 * copies the JSON fields that are present into the component through its setters.
 */
#include "store/economy/market_interface.h"

#include "engine/component_registry.h"
#include "engine/game_object.h"

namespace SVMarket {

void MarketInterface::RegisterComponentType() {
    Engine::ComponentRegistry::Register<MarketInterface>(
        Engine::TypeName<MarketInterface>(),
        [](MarketInterface& m, const nlohmann::json& fields, const Engine::PrefabContext& ctx) {
            // An absent field leaves its setter uncalled, so the template reference keeps its
            // initial state.
            if (fields.contains("templateSpecialOffer"))
                m.SetTemplateSpecialOffer(ctx.ResolveObject(fields["templateSpecialOffer"]));
            if (fields.contains("templateSubscriptionFullScreen"))
                m.SetTemplateSubscriptionFullScreen(ctx.ResolveObject(fields["templateSubscriptionFullScreen"]));
            // The type is checked as well, because get<bool> throws on other JSON types; a string
            // "true" is ignored and the switch stays false.
            if (fields.contains("subscriptionsClientSwitchEnabled") && fields["subscriptionsClientSwitchEnabled"].is_boolean())
                m.SetSubscriptionsClientSwitchEnabled(fields["subscriptionsClientSwitchEnabled"].get<bool>());
        });
}

}  // namespace SVMarket
