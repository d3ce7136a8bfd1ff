#pragma once
// Base of every pop-up. A pop-up is a copy of a template (a prefab, loaded by
// resource path or held by the caller) placed as the last child of the core
// canvas, counted while it exists, closed with its "Outro" state when its
// animator has one, and reported through its closed callback.
//
// Counting: s_popupsActive counts pop-ups initialised and not yet destroyed.
// The device's back button closes a pop-up only while it is the single one
// open and it allows it. A pop-up closes once: a second Close while one is
// under way does nothing.
//
// Analytics: a pop-up that wants a record of its life calls CreateSchema when
// it is created; closing with the close button records the close type
// "Close" unless the pop-up set another first.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "core/analytics/player_popup_schema.h"
#include "core/events/event.h"
#include "core/utils/base_behaviour.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/ref.h"

namespace SVUserInterface {

class UIAnimator;

class PopUpBase : public SVCore::Utils::BaseBehaviour {
public:
    static constexpr const char* ANIM_OUTRO = "Outro";
    static constexpr const char* ANIM_INTRO = "Intro";
    using Callback = std::function<void()>;

    // Loads the template at the resource path and shows a copy; none when the
    // path names no template, there is no core canvas or the copy has no T.
    // The answer is a component of the shown copy, owned by the engine: it is
    // valid until the pop-up's object is destroyed (at the end of the frame its
    // close finishes in), so a caller that keeps it holds an Engine::Ref.
    template <class T>
    static T* ShowPopup(std::string_view resourcePath, Callback closedCallback = {}) {
        return static_cast<T*>(ShowPopupOfType(CopyFromPath(resourcePath), closedCallback, &IsA<T>));
    }
    // Shows a copy of a template held by the caller; the answer lives as above.
    template <class T>
    static T* ShowPopup(const std::shared_ptr<const Engine::Prefab>& popUpTemplate, Callback closedCallback = {}) {
        return static_cast<T*>(ShowPopupOfType(popUpTemplate ? Engine::Instantiate(popUpTemplate) : nullptr,
                                               closedCallback, &IsA<T>));
    }
    // Places a copy already in the scene under the core canvas and initialises it.
    template <class T>
    static T* InitialisePopup(Engine::GameObject* model, Callback closedCallback) {
        return static_cast<T*>(ShowPopupOfType(model, closedCallback, &IsA<T>));
    }

    void InitialiseBase(Callback closedCallback);
    void Close();
    void OnClosedPopUpPressed();
    void HandleBackPressed();
    virtual bool AllowHardBackButtonPress() const { return true; }

    // Opens the pop-up's "player_popup" record, named after the pop-up's full
    // class name, under a key of the record manager; nothing when one is
    // open already (or without the manager).
    void CreateSchema();
    // The pop-up's open record, or none. The record is closed (sent) when
    // the pop-up begins to close; from then on the pop-up has none.
    std::shared_ptr<SVAnalytics::PlayerPopupSchema> GetSchema();

    static bool IsTherePopupActive() { return s_popupsActive > 0; }
    static int32_t NumPopupsActive() { return s_popupsActive; }
    bool IsClosing() const { return m_closing; }
    // Back to no pop-up open (a fresh engine).
    static void ResetCount();

protected:
    // Derived pop-ups that override it call this version.
    void OnDestroy() override;

private:
    using TypeTest = PopUpBase* (*)(Engine::GameObject*);
    template <class T>
    static PopUpBase* IsA(Engine::GameObject* object) {
        return object->GetComponent<T>();
    }
    static Engine::GameObject* CopyFromPath(std::string_view resourcePath);
    static PopUpBase* ShowPopupOfType(Engine::GameObject* model, Callback& closedCallback, TypeTest typeTest);
    void FinishClose();

    static int32_t s_popupsActive;
    Callback m_closedcallback;
    Engine::Ref<UIAnimator> m_uiAnimator;
    // Key of the open record; negative: none.
    int32_t m_analyticSchemaKey = -1;
    bool m_initialised = false;
    bool m_closing = false;
    SVCore::Events::EventToken m_backPressedToken{};
};

}  // namespace SVUserInterface
