/*
 * Tells the engine's component registry how to build the core layer's components from prefab data.
 * Types with serialised fields are registered with a reader lambda that receives the component,
 * its JSON fields and a PrefabContext, and passes the values on through setters. References to
 * other scene objects or components are resolved through the context, while prefabs, the mixer and
 * the sound list are loaded by path. Optional plain values fall back to a default, so the field
 * names and defaults written here form the contract with the prefab files.
 */
#include "core/core_component_types.h"

#include "core/audio/audio_assets.h"
#include "core/audio/audio_interface.h"
#include "core/bootstrap.h"
#include "core/debugging/debug_menu.h"
#include "core/input/core_input_interface.h"
#include "core/ui/core_ui_interface.h"
#include "core/ui/widgets/loading_spinner_widget.h"
#include "core/ui/widgets/localised_text.h"
#include "core/ui/widgets/non_drawing_graphic.h"
#include "core/ui/popups/pop_up_force_connection.h"
#include "core/ui/popups/pop_up_info.h"
#include "core/ui/popups/pop_up_settings.h"
#include "core/ui/widgets/publish_button.h"
#include "core/ui/widgets/reward_ad_blocker.h"
#include "core/ui/widgets/settings_button.h"
#include "core/ui/stelvo_canvas.h"
#include "core/ui/ui_animator.h"
#include "engine/animation/animation_component_types.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_component_types.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <stdexcept>
#include "core/save_data/project_save_data_interface.h"
#include "engine/component_registry.h"

namespace SVCore {

void RegisterCoreComponentTypes() {
    // The core's scene objects carry the engine's interface and animation components.
    Engine::RegisterUiComponentTypes();
    Engine::RegisterAnimationComponentTypes();
    Bootstrap::RegisterComponentType();
    // Registered under a literal string, so renaming the class does not change the key it is
    // looked up by.
    Engine::ComponentRegistry::Register<ProjectSaveDataInterface>("ProjectSaveDataInterface");
    Engine::ComponentRegistry::Register<SVDebug::DebugMenu::DebugMenu>();
    using Engine::PrefabContext;
    using json = nlohmann::json;
    // A missing or null field gives nullptr, which the setters below still receive. A path that
    // yields no prefab throws with the field's name in front, for example "debugMenu: no prefab at
    // that path". The contains test has to come first, because operator[] on a const json must not
    // be used with an absent key.
    auto prefabAt = [](const json& f, const char* key) -> std::shared_ptr<const Engine::Prefab> {
        if (!f.contains(key) || f[key].is_null()) return nullptr;
        auto prefab = Engine::Resources::LoadPrefab(f[key].get<std::string>());
        if (!prefab) throw std::runtime_error(std::string(key) + ": no prefab at that path");
        return prefab;
    };
    // prefabAt is captured by value, since the reader can run after this function has returned and
    // its local is gone.
    Engine::ComponentRegistry::Register<UI::CoreUIInterface>(
        Engine::TypeName<UI::CoreUIInterface>(), [prefabAt](UI::CoreUIInterface& c, const json& f, const PrefabContext& ctx) {
            c.SetDebugMenu(prefabAt(f, "debugMenu"));
            c.SetInfoPopUp(prefabAt(f, "infoPopUp"));
            c.SetForceConnectionPopUp(prefabAt(f, "forceConnectionPopUp"));
            // With no "canvas" field the setter is skipped and the component keeps what it had,
            // unlike the prefab fields above, which are set to null when absent.
            if (f.contains("canvas")) c.SetCanvas(ctx.ResolveComponent<Engine::Canvas>(f["canvas"]));
        });
    Engine::ComponentRegistry::Register<UI::PopUpInfo>(
        Engine::TypeName<UI::PopUpInfo>(), [](UI::PopUpInfo& p, const json& f, const PrefabContext& ctx) {
            if (f.contains("bodyText")) p.SetBodyText(ctx.ResolveComponent<Engine::Text>(f["bodyText"]));
            // Buttons are not read key by key here; the pop-up's own BUTTON_HANDLERS table is
            // passed along with the fields and the context that resolves references.
            p.GetButtons().BindFields(p, UI::PopUpInfo::BUTTON_HANDLERS, f, ctx);
        });
    Engine::ComponentRegistry::Register<UI::PopUpForceConnection>(
        Engine::TypeName<UI::PopUpForceConnection>(),
        [](UI::PopUpForceConnection& p, const json& f, const PrefabContext& ctx) {
            p.GetButtons().BindFields(p, UI::PopUpForceConnection::BUTTON_HANDLERS, f, ctx);
        });
    Engine::ComponentRegistry::Register<UI::LocalisedText>(
        Engine::TypeName<UI::LocalisedText>(), [](UI::LocalisedText& t, const json& f, const PrefabContext&) {
            // The component's current key is the fallback, so a missing field changes nothing. A
            // field that is present with another JSON type, null included, makes value() throw.
            t.SetKey(f.value("key", t.Key()));
        });
    Engine::ComponentRegistry::Register<UI::PopUpSettings>(
        Engine::TypeName<UI::PopUpSettings>(), [](UI::PopUpSettings& p, const json& f, const PrefabContext& ctx) {
            // The two toggles resolve to UIAnimator components but the haptic group to a whole
            // game object, so the references in the prefab must point at matching kinds.
            if (f.contains("soundToggle"))
                p.SetSoundToggle(ctx.ResolveComponent<SVUserInterface::UIAnimator>(f["soundToggle"]));
            if (f.contains("hapticToggleGroup")) p.SetHapticToggleGroup(ctx.ResolveObject(f["hapticToggleGroup"]));
            if (f.contains("hapticToggle"))
                p.SetHapticToggle(ctx.ResolveComponent<SVUserInterface::UIAnimator>(f["hapticToggle"]));
            p.BindButtons(f, ctx);
        });
    // These three pass no reader, so none of their fields are read here.
    Engine::ComponentRegistry::Register<UI::SettingsButton>();
    Engine::ComponentRegistry::Register<UI::PublishButton>();
    Engine::ComponentRegistry::Register<UI::RewardAdBlocker>();
    Engine::ComponentRegistry::Register<UI::NonDrawingGraphic>(
        Engine::TypeName<UI::NonDrawingGraphic>(), [](UI::NonDrawingGraphic& g, const json& f, const PrefabContext&) {
            g.SetRaycastTarget(f.value("raycastTarget", g.RaycastTarget()));
        });
    Engine::ComponentRegistry::Register<UI::LoadingSpinnerWidget>(
        Engine::TypeName<UI::LoadingSpinnerWidget>(),
        [](UI::LoadingSpinnerWidget& w, const json& f, const PrefabContext& ctx) {
            std::vector<Engine::Ref<Engine::GameObject>> objects;
            // An absent field becomes an empty array, so the widget still receives an empty list.
            // The order of the references is kept.
            for (const json& ref : f.value("turnOnObjects", json::array())) objects.emplace_back(ctx.ResolveObject(ref));
            w.SetTurnOnObjects(std::move(objects));
        });
    Engine::ComponentRegistry::Register<UI::StelvoCanvas>(
        Engine::TypeName<UI::StelvoCanvas>(), [](UI::StelvoCanvas& c, const json& f, const PrefabContext& ctx) {
            if (f.contains("canvas")) c.SetCanvas(ctx.ResolveComponent<Engine::Canvas>(f["canvas"]));
            if (f.contains("backgroundImage")) c.SetBackgroundImage(ctx.ResolveComponent<Engine::Image>(f["backgroundImage"]));
            c.SetBackgroundSprite(f.value("bgSprite", std::string()));
            // Both safe areas default to on, whatever the component holds: fields with only
            // "useTopSafeArea": false turn the top off and leave the bottom on.
            c.SetUseTopSafeArea(f.value("useTopSafeArea", true));
            c.SetUseBottomSafeArea(f.value("useBottomSafeArea", true));
        });
    Engine::ComponentRegistry::Register<SVUserInterface::UIAnimator>(
        Engine::TypeName<SVUserInterface::UIAnimator>(),
        [](SVUserInterface::UIAnimator& a, const json& f, const PrefabContext&) {
            // The animation name is required, as at() throws when it is missing, while both flags
            // default to false. An entry holding just "animationName": "Open" becomes the state
            // {"Open", false, false}. States are added in array order.
            for (const json& state : f.value("animStates", json::array()))
                a.AddState(SVUserInterface::UIAnimState{state.at("animationName").get<std::string>(),
                                                        state.value("isPositionRelative", false),
                                                        state.value("overrideFirstPosition", false)});
            // These defaults differ: without fields the first-frame hack is off and the two enable
            // options are on.
            a.SetUseFirstFrameHack(f.value("useFirstFrameHack", false));
            a.SetContinueAnimationOnEnable(f.value("continueAnimationOnEnable", true));
            a.SetTurnOnAnimatorOnEnable(f.value("turnOnAnimatorOnEnable", true));
        });
    // The mixer and the sound list by resource path, the snapshots by their
    // names in that mixer (a name the mixer lacks is logged and left none).
    Engine::ComponentRegistry::Register<SVAudio::AudioInterface>(
        Engine::TypeName<SVAudio::AudioInterface>(), [](SVAudio::AudioInterface& a, const json& f, const PrefabContext&) {
            // Stays null unless the field is a string, and then each snapshot lookup below returns
            // null without logging.
            std::shared_ptr<Engine::AudioMixer> mixer;
            if (f.contains("audioMixer") && f["audioMixer"].is_string())
                mixer = SVAudio::AudioAssets::LoadMixer(f["audioMixer"].get<std::string>());
            // Capturing by reference is fine because the lambda is used only inside this reader,
            // while mixer and f are alive.
            auto snapshot = [&](const char* key) -> std::shared_ptr<Engine::AudioMixerSnapshot> {
                if (!mixer || !f.contains(key) || !f[key].is_string()) return nullptr;
                const std::string name = f[key].get<std::string>();
                auto found = mixer->FindSnapshot(name);
                if (!found) Engine::Log::Error("Audio interface: mixer '" + mixer->Name() + "' has no snapshot '" + name + "'");
                return found;
            };
            // Set even when null, whereas the sound list further down is set only when its field
            // is a string.
            a.SetAudioMixer(mixer);
            // The four arguments share one type, so a swapped pair would still compile; keep the
            // order all, none, music, sfx.
            a.SetSnapshots(snapshot("allSnapshot"), snapshot("noneSnapshot"), snapshot("musicSnapshot"),
                           snapshot("sfxSnapshot"));
            if (f.contains("audioSoundList") && f["audioSoundList"].is_string())
                a.SetAudioSoundList(SVAudio::AudioAssets::LoadSoundList(f["audioSoundList"].get<std::string>()));
        });
    Engine::ComponentRegistry::Register<Input::CoreInputInterface>(
        Engine::TypeName<Input::CoreInputInterface>(),
        [](Input::CoreInputInterface& c, const nlohmann::json& f, const Engine::PrefabContext&) {
            // Each fallback is the component's own current value, so fields can override one
            // setting alone. A given "popUpsToStopInput" is passed on as it stands, not merged
            // with the existing value.
            c.SetMaxFingerCount(f.value("maxFingerCount", c.GetMaxFingerCount()));
            c.SetStopInputDuringAds(f.value("stopInputDuringAds", c.GetStopInputDuringAds()));
            c.SetPopUpsToStopInput(f.value("popUpsToStopInput", c.GetPopUpsToStopInput()));
        });
}

}  // namespace SVCore
