/*
 * Binds component types to the engine's registry under their type names, so that the JSON fields
 * stored with a component can be turned into setter calls on it. Where a type has fields to read,
 * a small reader pulls them out, gives a default for what is absent and resolves references to
 * other objects through the prefab context. RegisterTemplateComponentTypes is the way in: it runs
 * RegisterBehaviours and then adds the level and progress types. Bad values are reported by
 * throwing out of the reader, so a component may already be partly filled when that happens.
 */
#include "template/template_component_types.h"

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/component_registry.h"
#include "engine/resources.h"
#include "engine/ui/text.h"
#include "template/behaviours/android_ad_icon.h"
#include "template/behaviours/camera_auto_fit.h"
#include "template/behaviours/execute_on_trigger.h"
#include "template/behaviours/kill_me_please.h"
#include "template/behaviours/match_box_collider.h"
#include "template/behaviours/sound_toggle_widget.h"
#include "template/behaviours/touch_area.h"
#include "template/economy/coin_widget.h"
#include "template/economy/resources_widget.h"
#include "template/cosmetics/cosmetic_manager.h"
#include "template/cosmetics/pop_up_cosmetic_unlock.h"
#include "template/upgrades/upgrade_button.h"
#include "template/level/chunk.h"
#include "template/level/scenario_manager.h"
#include "template/progress/game_progress_manager.h"

namespace SVGameplay {

namespace {

using json = nlohmann::json;

// Only an absent key gives the fallback. A key that is present but malformed, null included,
// throws, so a typing slip in the data isn't hidden behind the default.
Engine::Vector3 VectorField(const json& fields, const char* key, const Engine::Vector3& fallback) {
    if (!fields.contains(key)) return fallback;
    const json& v = fields[key];
    // The size is tested before the elements because indexing a const JSON array past its end is
    // undefined; the short circuit keeps [1, 2] from reaching v[2].
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        throw std::runtime_error(std::string(key) + " must be [x, y, z]");
    return Engine::Vector3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
}

// Shared by the readers of CoinWidget and ResourcesWidget, so a default changed here changes both.
// An absent "text" leaves the widget's text element as it was, while a present key of the wrong
// JSON type makes value() throw.
void ReadRolling(RollingCounterWidget& w, const json& f, const Engine::PrefabContext& ctx) {
    if (f.contains("text")) w.SetTextElement(ctx.ResolveComponent<Engine::Text>(f["text"]));
    w.SetValueInterpSpeed(f.value("valueInterpSpeed", 4));
    w.SetValueDelay(f.value("valueDelay", 0.03f));
    // Read as a plain int so that the range can be tested before the cast to the enum: 7 passes, 8
    // and -1 throw. Widen the limits together with HapticType.
    const int haptic = f.value("hapticType", 1);
    if (haptic < 0 || haptic > 7) throw std::runtime_error("hapticType must be 0 to 7");
    w.SetHaptics(f.value("hapticsEnabled", false), f.value("timeBetweenHaptics", 0.2f),
                 static_cast<RollingCounterWidget::HapticType>(haptic));
}

void RegisterBehaviours() {
    using Engine::ComponentRegistry;
    using Engine::PrefabContext;
    using Engine::TypeName;
    ComponentRegistry::Register<TouchArea>(TypeName<TouchArea>(), [](TouchArea& t, const json& f, const PrefabContext&) {
        t.SetWorkInScreenTransition(f.value("workInScreenTransition", false));
    });
    ComponentRegistry::Register<KillMePlease>(
        TypeName<KillMePlease>(), [](KillMePlease& k, const json& f, const PrefabContext&) {
            k.SetOnAwake(f.value("onAwake", true));
            k.SetKillTime(f.value("killTime", 0.0f));
        });
    ComponentRegistry::Register<SoundToggleWidget>(
        TypeName<SoundToggleWidget>(), [](SoundToggleWidget& w, const json& f, const PrefabContext& ctx) {
            // Either side may be left out; the widget then receives null for it.
            w.SetObjects(f.contains("on") ? ctx.ResolveObject(f["on"]) : nullptr,
                         f.contains("off") ? ctx.ResolveObject(f["off"]) : nullptr);
        });
    // This type and the next three are registered without a reader, so no field of theirs is read
    // here.
    ComponentRegistry::Register<CameraAutoFit>(TypeName<CameraAutoFit>());
    ComponentRegistry::Register<ExecuteOnTrigger>(TypeName<ExecuteOnTrigger>());
    ComponentRegistry::Register<AndroidAdIcon>(TypeName<AndroidAdIcon>());
    ComponentRegistry::Register<MatchBoxCollider>(TypeName<MatchBoxCollider>());
    ComponentRegistry::Register<CoinWidget>(
        TypeName<CoinWidget>(), [](CoinWidget& w, const json& f, const PrefabContext& ctx) {
            ReadRolling(w, f, ctx);
            w.SetCurrency(f.value("currencyPrefix", std::string()), f.value("currencySuffix", std::string()));
            w.SetLocalised(f.value("localised", false));
        });
    ComponentRegistry::Register<ResourcesWidget>(
        TypeName<ResourcesWidget>(), [](ResourcesWidget& w, const json& f, const PrefabContext& ctx) {
            ReadRolling(w, f, ctx);
            w.SetResource(f.value("resource", std::string()));
            w.SetTexts(f.value("resourcePrefix", std::string()), f.value("resourceSuffix", std::string()));
        });
    ComponentRegistry::Register<PopUpCosmeticUnlock>(
        TypeName<PopUpCosmeticUnlock>(), [](PopUpCosmeticUnlock& p, const json& f, const PrefabContext& ctx) {
            p.SetElements(f.contains("displayImage") ? ctx.ResolveComponent<Engine::Image>(f["displayImage"]) : nullptr,
                          f.contains("displayName") ? ctx.ResolveComponent<Engine::Text>(f["displayName"]) : nullptr);
            p.GetButtons().BindFields(p, PopUpCosmeticUnlock::BUTTON_HANDLERS, f, ctx);
        });
    ComponentRegistry::Register<UpgradeButton>(
        TypeName<UpgradeButton>(), [](UpgradeButton& b, const json& f, const PrefabContext& ctx) {
            // An absent key gives null, which UpgradeButton accepts: it tests each element before
            // using it. The helpers capture by reference and must not outlive this reader.
            auto text = [&](const char* key) {
                return f.contains(key) ? ctx.ResolveComponent<Engine::Text>(f[key]) : nullptr;
            };
            auto object = [&](const char* key) { return f.contains(key) ? ctx.ResolveObject(f[key]) : nullptr; };
            UpgradeButton::Elements e;
            e.name = text("name");
            e.level = text("level");
            e.cost = text("cost");
            e.value = text("value");
            e.button = f.contains("button") ? ctx.ResolveComponent<Engine::Button>(f["button"]) : nullptr;
            e.ftueUpgradeArrow = object("ftueUpgradeArrow");
            e.uiBlocker = object("uiBlocker");
            e.uiAnimator =
                f.contains("uiAnimator") ? ctx.ResolveComponent<SVUserInterface::UIAnimator>(f["uiAnimator"]) : nullptr;
            b.SetElements(e);
            // The type is the key for UpgradeManager lookups and for the button's stored counters,
            // so two buttons with the same type share both.
            b.SetType(f.value("type", std::string()));
            b.SetLevelString(f.value("levelString", std::string("Level {0}")));
            // Left empty, this makes UpgradeButton::UpdateUI use its DEFAULT_COST_FORMAT.
            b.SetCostValueFormat(f.value("costValueFormat", std::string()));
            // An explicit null counts as no effect, like an absent key; without the null test,
            // get<std::string>() would throw on it.
            if (f.contains("onPressVFX") && !f["onPressVFX"].is_null()) {
                const std::string path = f["onPressVFX"].get<std::string>();
                auto prefab = Engine::Resources::LoadPrefab(path);
                // A path that loads nothing stops the reader here with the path in the message,
                // rather than leaving a button that silently has no effect.
                if (!prefab) throw std::runtime_error("onPressVFX: no prefab at '" + path + "'");
                b.SetOnPressVFX(std::move(prefab));
            }
        });
}

}  // namespace

void RegisterTemplateComponentTypes() {
    RegisterBehaviours();
    using SVGameplayDeprecated::Chunk;
    using SVGameplayDeprecated::ScenarioManager;
    Engine::ComponentRegistry::Register<Chunk>(
        Engine::TypeName<Chunk>(), [](Chunk& c, const json& f, const Engine::PrefabContext&) {
            // The fallback is the chunk's own current end point, so leaving the field out keeps
            // it, whereas the two vectors below are reset to fixed defaults.
            c.SetEndPoint(VectorField(f, "endPoint", c.LocalEndPoint()));
            c.SetEndPointForward(VectorField(f, "endPointForward", Engine::Vector3(0.0f, 0.0f, 1.0f)));
            c.SetHelperLinesOffset(VectorField(f, "helperLinesOffset", Engine::Vector3(0.0f)));
            c.SetDrawGizmos(f.value("drawGizmos", true));
        });
    Engine::ComponentRegistry::Register<ScenarioManager>(
        Engine::TypeName<ScenarioManager>(), [](ScenarioManager& m, const json& f, const Engine::PrefabContext&) {
            const int loader = f.value("loader", 0);
            // Checked before the cast, so Configure receives only 0, 1 or 2 as its loader; a new
            // enum value needs this limit raised too.
            if (loader < 0 || loader > 2) throw std::runtime_error("loader must be 0, 1 or 2");
            m.Configure(static_cast<ScenarioManager::Loader>(loader), nullptr, f.value("assureEveryChunk", false));
            m.SetLoopedLevelBuffer(f.value("loopedLevelBuffer", 0));
            m.SetLoopBuffer(f.value("loopBuffer", 0));
        });
    Engine::ComponentRegistry::Register<GameProgressManager>(Engine::TypeName<GameProgressManager>());
}

}  // namespace SVGameplay
