#pragma once
// Covers the screen while a rewarded video is being brought up. On unscaled
// real time it retries the show every retry interval (one attempt in flight
// at a time), makes or awaits one last attempt after its duration, finishes
// when that attempt fails, and asks to be killed when it stays unanswered for
// its overtime (at least one second).
//
// Its timing comes from the settings document's reward-ad-blocker settings,
// which live above the core: the settings module installs a source for them
// (SetTimingSource). Without a source or settings the blocker does not time.

#include <cstdint>
#include <functional>
#include <optional>

#include "core/ui/popups/pop_up_base.h"

namespace SVCore::UI {

// The reward-ad-blocker settings of the current document; milliseconds.
struct RewardAdBlockerTiming {
    bool enabled = false;
    int64_t duration = 0;
    int64_t overtimeToKill = 0;
    int64_t retryInterval = 0;
};

class RewardAdBlocker : public SVUserInterface::PopUpBase {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void RetryRewardVideo() = 0;
        virtual void KillRewardAdBlocker() = 0;
    };
    // Answers whether a settings document with an advertising section exists
    // (outer optional), and its blocker settings when the section has them.
    using TimingSource = std::function<std::optional<std::optional<RewardAdBlockerTiming>>()>;

    // `del` must outlive the blocker or be a component (held through a handle).
    void Init(IDelegate* del);
    void AdShowFailed();
    bool IsFinished() const { return m_finished; }

    static void SetTimingSource(TimingSource source);

protected:
    void Update() override;

private:
    void RetryShow();
    static TimingSource& Source();

    IDelegate* m_delegate = nullptr;
    Engine::Ref<Engine::Object> m_delegateLife;  // set when the delegate is an engine object
    bool m_delegateIsObject = false;
    double m_closeTimer = 0.0;
    double m_pingTimer = 0.0;
    double m_overtimeTimer = 0.0;
    bool m_finished = false;
    bool m_pendingRetry = false;
    bool m_pendingFinish = false;
    bool m_waitingOnShowAttemptCallback = true;
};

}  // namespace SVCore::UI
