/*
 * Takes a pop-up from template copy to destruction. Showing places the copy under the core canvas,
 * announces it, then counts it and subscribes it to the back button. Closing plays the outro if it
 * can, then runs the callback and asks the engine to destroy the object. The count and the
 * subscription are released in OnDestroy, not in Close, so a pop-up still playing its outro counts
 * as open.
 */
#include "core/ui/popups/pop_up_base.h"

#include "core/audio/audio_sound_list.h"
#include "core/events/core_events.h"
#include "core/events/ui_events.h"
#include "core/facade/kestrun.h"
#include "core/ui/ui_animator.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/transform.h"
#include "engine/type_name.h"
#include "platform/reset_hooks.h"
#include "engine/ui/canvas.h"

namespace SVUserInterface {

using SVCore::Events::CoreEvents;
using SVCore::Events::UIEvents;

int32_t PopUpBase::s_popupsActive = 0;

namespace {
// The count lives with the engine's objects: a fresh engine has no pop-ups.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, [] { PopUpBase::ResetCount(); });
}  // namespace

void PopUpBase::ResetCount() { s_popupsActive = 0; }

Engine::GameObject* PopUpBase::CopyFromPath(std::string_view resourcePath) {
    auto popUpTemplate = Engine::Resources::LoadPrefab(resourcePath);
    return popUpTemplate ? Engine::Instantiate(popUpTemplate) : nullptr;
}

PopUpBase* PopUpBase::ShowPopupOfType(Engine::GameObject* model, Callback& closedCallback, TypeTest typeTest) {
    auto* core = SVCore::Kestrun::Core();
    Engine::Canvas* canvas = core ? core->GetCanvas() : nullptr;
    if (!canvas || !model) return nullptr;
    Engine::Transform* transform = model->GetTransform();
    transform->SetParent(canvas->GetTransform(), false);
    transform->SetAsLastSibling();
    // The test looks for the caller's T, which is what makes the static_cast to T in ShowPopup and
    // InitialisePopup valid.
    PopUpBase* popup = typeTest(model);
    if (!popup) return nullptr;
    // Listeners see the pop-up before it is counted.
    CoreEvents::SendPopupShownEvent(popup);
    popup->InitialiseBase(std::move(closedCallback));
    return popup;
}

void PopUpBase::InitialiseBase(Callback closedCallback) {
    m_closedcallback = std::move(closedCallback);
    ++s_popupsActive;
    m_initialised = true;
    m_uiAnimator = GetGameObject()->GetComponent<UIAnimator>();
    // The count sent includes this pop-up, so the first one reports 1.
    UIEvents::SendPopUpShownEvent(s_popupsActive);
    m_backPressedToken = CoreEvents::SystemBackPressed.Subscribe([this] { HandleBackPressed(); });
}

void PopUpBase::Close() {
    // The flag is never cleared, so the callback and the analytics close cannot run twice.
    if (m_closing) return;
    m_closing = true;
    if (auto* audio = SVCore::Kestrun::Audio()) {
        if (auto sounds = audio->AudioSoundList())
            audio->PlaySFX(sounds->ButtonNegative, 0, true, false, {}, SVAudio::AudioChannelIds::CHANNEL_SFX, 1.0f);
    }
    UIAnimator* animator = m_uiAnimator.Get();
    Engine::Animator* stateMachine = animator ? animator->GetAnimator() : nullptr;
    // An outro that cannot play (no state machine, disabled, inactive object)
    // completes the close at once, as without one.
    const bool canPlayOutro = animator && animator->HasAnimationStateWithName(ANIM_OUTRO) && stateMachine &&
                              stateMachine->Enabled() && GetGameObject()->ActiveInHierarchy();
    if (canPlayOutro) {
        // The object may be destroyed before the outro ends; the handle then reads as none and the
        // closed callback does not run.
        Engine::Ref<PopUpBase> self(this);
        animator->PlayAnimation(ANIM_OUTRO, [self] {
            if (PopUpBase* popup = self.Get()) popup->FinishClose();
        });
    } else {
        // The steps below still use members, which works because the object lasts until the end of
        // the frame.
        FinishClose();
    }
    // The record is closed when the close begins, not when the outro ends.
    if (GetSchema()) {
        if (auto* analytics = SVCore::Kestrun::Analytics())
            analytics->CloseEventWithKey<SVAnalytics::PlayerPopupSchema>(m_analyticSchemaKey);
    }
    // Sent: asking for it again must not open a new record under the old key.
    m_analyticSchemaKey = -1;
}

void PopUpBase::CreateSchema() {
    if (m_analyticSchemaKey >= 0) return;
    auto* analytics = SVCore::Kestrun::Analytics();
    if (!analytics) return;
    // typeid on *this names the most derived class, but only once construction is over; during
    // this class's constructor it would name PopUpBase.
    m_analyticSchemaKey =
        analytics->AddEventWithKey(std::make_shared<SVAnalytics::PlayerPopupSchema>(Engine::TypeNameOf(typeid(*this))));
}

std::shared_ptr<SVAnalytics::PlayerPopupSchema> PopUpBase::GetSchema() {
    if (m_analyticSchemaKey < 0) return nullptr;
    auto* analytics = SVCore::Kestrun::Analytics();
    return analytics ? analytics->GetOrJoinEventWithKey<SVAnalytics::PlayerPopupSchema>(m_analyticSchemaKey) : nullptr;
}

void PopUpBase::FinishClose() {
    // Taken out of the member first, so it is already empty while the callback runs. The callback
    // comes before Destroy and can still read the pop-up.
    Callback callback = std::move(m_closedcallback);
    m_closedcallback = nullptr;
    if (callback) callback();
    Engine::Destroy(GetGameObject());
}

void PopUpBase::OnClosedPopUpPressed() {
    // Must precede Close, which closes the record and drops its key.
    if (auto schema = GetSchema(); schema && !schema->HasSetCloseType()) schema->SetCloseType("Close");
    Close();
}

void PopUpBase::HandleBackPressed() {
    // With two pop-ups open the count is 2 and neither closes, even if one of them is already
    // playing its outro.
    if (s_popupsActive == 1 && AllowHardBackButtonPress()) Close();
}

void PopUpBase::OnDestroy() {
    BaseBehaviour::OnDestroy();
    // A copy that was never shown was never counted, so it must not lower the count.
    if (!m_initialised) return;
    m_initialised = false;
    CoreEvents::SendPopupClosedEvent(this);
    --s_popupsActive;
    // Sent after the decrement, so the last pop-up reports 0, while listeners of the event above
    // still find this one counted.
    UIEvents::SendPopUpClosedEvent(s_popupsActive);
    // The listener captured a raw `this`, so it must not outlive the object.
    CoreEvents::SystemBackPressed.Unsubscribe(m_backPressedToken);
}

}  // namespace SVUserInterface
