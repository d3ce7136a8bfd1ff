/*
 * Holds the two consent events for the whole program, so raisers and listeners meet here without
 * knowing each other. The two are independent: raising one does not raise the other.
 */
#include "analytics/gdpr/gdpr_events.h"

#include "platform/reset_hooks.h"

namespace SVGDPR {

namespace {

SVCore::Events::Event<bool> s_canTrack;
SVCore::Events::Event<bool> s_delayedCanTrack;

// Registered during static initialisation; one hook clears both lists.
[[maybe_unused]] const bool s_resetRegistered = Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, [] {
    s_canTrack.Reset();
    s_delayedCanTrack.Reset();
});

}  // namespace

SVCore::Events::Event<bool>& GDPREvents::GDPRCanTrackEvent() { return s_canTrack; }
SVCore::Events::Event<bool>& GDPREvents::DelayedGDPRCanTrackEvent() { return s_delayedCanTrack; }

void GDPREvents::SendGDPRCanTrackEvent(bool canTrack) { s_canTrack.Raise(canTrack); }
void GDPREvents::SendDelayedGDPRCanTrackEvent(bool canTrack) { s_delayedCanTrack.Raise(canTrack); }

}  // namespace SVGDPR
