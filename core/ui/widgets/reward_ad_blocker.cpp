/*
 * Drives retries of a rewarded video from per-frame timers and from reports of failed shows.
 * Update decides when an attempt is due; if one is still unanswered it leaves a flag, which
 * AdShowFailed acts on. Once the duration has passed, the pending-finish flag turns the next
 * failure into the end and starts the overtime count.
 */
#include "core/ui/widgets/reward_ad_blocker.h"

#include <algorithm>

#include "engine/time.h"
#include "platform/reset_hooks.h"

namespace SVCore::UI {

RewardAdBlocker::TimingSource& RewardAdBlocker::Source() {
    static TimingSource s_source;
    return s_source;
}

namespace {
// The source is installed by the settings module of a run; a new run starts without it.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, [] { RewardAdBlocker::SetTimingSource(nullptr); });
}  // namespace

void RewardAdBlocker::SetTimingSource(TimingSource source) { Source() = std::move(source); }

void RewardAdBlocker::Init(IDelegate* del) {
    m_delegate = del;
    // The cast separates engine objects, watched through a handle, from plain delegates, used by
    // raw pointer.
    auto* object = dynamic_cast<Engine::Object*>(del);
    m_delegateIsObject = object != nullptr;
    m_delegateLife = object;
}

void RewardAdBlocker::RetryShow() {
    // Set before the delegate is called, so a failure reported from inside RetryRewardVideo is not
    // overwritten.
    m_waitingOnShowAttemptCallback = true;
    m_pendingRetry = false;
    m_pingTimer = 0.0;
    if (m_delegate && (!m_delegateIsObject || m_delegateLife)) m_delegate->RetryRewardVideo();
}

void RewardAdBlocker::AdShowFailed() {
    m_waitingOnShowAttemptCallback = false;
    if (m_pendingFinish) m_finished = true;
    else if (m_pendingRetry) RetryShow();
}

void RewardAdBlocker::Update() {
    const TimingSource& source = Source();
    const auto section = source ? source() : std::nullopt;
    const bool delegateAlive = m_delegate && (!m_delegateIsObject || m_delegateLife);
    if (!section || !delegateAlive || m_finished) return;
    const double dt = Engine::Time::UnscaledDeltaTime();
    if (m_pendingFinish) {
        m_overtimeTimer += dt;
        // A setting of 300 gives 1.0 s and 2500 gives 2.5 s; missing settings give 1.0 s.
        const int64_t overtime = section->has_value() ? (*section)->overtimeToKill : 0;
        if (m_overtimeTimer >= static_cast<double>(std::max<int64_t>(1000, overtime)) / 1000.0)
            m_delegate->KillRewardAdBlocker();
        return;
    }
    if (!section->has_value()) return;
    const RewardAdBlockerTiming& timing = **section;
    m_closeTimer += dt;
    m_pingTimer += dt;
    if (m_closeTimer >= static_cast<double>(timing.duration) / 1000.0) {
        // The attempt in flight serves as the last one, so a queued retry is dropped.
        if (m_waitingOnShowAttemptCallback) m_pendingRetry = false;
        else RetryShow();
        m_pendingFinish = true;
    } else if (m_pingTimer >= static_cast<double>(timing.retryInterval) / 1000.0) {
        if (m_waitingOnShowAttemptCallback) m_pendingRetry = true;
        else RetryShow();
    }
}

}  // namespace SVCore::UI
