/*
 * Registers the UI component types under their type names, some with a function that fills a
 * component from its JSON fields. References in those fields are resolved through the prefab
 * context into components or objects. The functions capture nothing from Install, so they stay
 * valid after it returns. The key strings are the contract with the scene and prefab data: where a
 * key is tested first, renaming it on one side leaves that reference unset without an error.
 */
#include "game_ui/game_ui_layer.h"

#include <nlohmann/json.hpp>

#include "engine/component_registry.h"
#include "engine/ui/text.h"
#include "game/no_screens_stand_in.h"
#include "game_ui/popups/pop_up_fade_to_black.h"
#include "game_ui/popups/pop_up_pause.h"
#include "game_ui/screens/game_over_screen.h"
#include "game_ui/screens/game_screen.h"
#include "game_ui/screens/game_screens_interface.h"
#include "game_ui/screens/level_select_screen.h"
#include "game_ui/screens/start_screen.h"
#include "game_ui/widgets/fake_splash_screen.h"
#include "game_ui/widgets/transition_blocker.h"

void GameUILayer::Install() {
    using json = nlohmann::json;
    using Engine::ComponentRegistry;
    using Engine::PrefabContext;
    using SVUserInterface::UIAnimator;
    ComponentRegistry::Register<GameScreensInterface>(
        Engine::TypeName<GameScreensInterface>(), [](GameScreensInterface& s, const json& f, const PrefabContext& ctx) {
            // The key is tested first because operator[] on a const json must not be used with a
            // missing key.
            if (f.contains("standIn")) s.SetStandIn(ctx.ResolveComponent<NoScreensStandIn>(f["standIn"]));
        });
    ComponentRegistry::Register<StartScreen>(
        Engine::TypeName<StartScreen>(), [](StartScreen& s, const json& f, const PrefabContext& ctx) {
            // The handler table belongs to the screen class, so a new button is added there and
            // needs no change here.
            s.GetButtons().BindFields(s, StartScreen::BUTTON_HANDLERS, f, ctx);
        });
    ComponentRegistry::Register<GameScreen>(
        Engine::TypeName<GameScreen>(), [](GameScreen& s, const json& f, const PrefabContext& ctx) {
            // Captures the fields and context by reference, which is fine because it is used only
            // within this call.
            auto animator = [&](const char* key) -> UIAnimator* {
                return f.contains(key) ? ctx.ResolveComponent<UIAnimator>(f[key]) : nullptr;
            };
            // All three are passed in one call, with null for an absent key, unlike the single
            // setters here that are skipped when their key is missing.
            s.SetAnimators(animator("uiAnimator"), animator("caughtAnimator"), animator("ftueAnimator"));
        });
    ComponentRegistry::Register<GameOverScreen>(
        Engine::TypeName<GameOverScreen>(), [](GameOverScreen& s, const json& f, const PrefabContext& ctx) {
            s.GetButtons().BindFields(s, GameOverScreen::BUTTON_HANDLERS, f, ctx);
        });
    // Registered without a function, so no field of its data is read here.
    ComponentRegistry::Register<LevelSelectScreen>(Engine::TypeName<LevelSelectScreen>());
    // A screen without behaviour of its own, for templates that only show.
    ComponentRegistry::Register<SVUserInterface::Screen>(Engine::TypeName<SVUserInterface::Screen>());
    ComponentRegistry::Register<PopUpPause>(
        Engine::TypeName<PopUpPause>(), [](PopUpPause& p, const json& f, const PrefabContext& ctx) {
            p.GetButtons().BindFields(p, PopUpPause::BUTTON_HANDLERS, f, ctx);
        });
    ComponentRegistry::Register<PopUpFadeToBlack>(Engine::TypeName<PopUpFadeToBlack>());
    ComponentRegistry::Register<FakeSplashScreen>(
        Engine::TypeName<FakeSplashScreen>(), [](FakeSplashScreen& s, const json& f, const PrefabContext& ctx) {
            if (f.contains("loadingText")) s.SetLoadingText(ctx.ResolveComponent<Engine::Text>(f["loadingText"]));
        });
    ComponentRegistry::Register<TransitionBlocker>(
        Engine::TypeName<TransitionBlocker>(), [](TransitionBlocker& b, const json& f, const PrefabContext& ctx) {
            // Resolves a whole object, where the other references here resolve to a component on
            // one.
            if (f.contains("blockerObject")) b.SetBlockerObject(ctx.ResolveObject(f["blockerObject"]));
        });
}
