/*
 * Keeps one process-wide reachability value in an atomic, so threads can read and set it without a
 * lock; it starts as wifi and returns to that when the Device reset hooks run.
 */
#include "platform/net/reachability.h"
#include "platform/reset_hooks.h"

#include <atomic>

namespace Platform {

namespace {
std::atomic<NetworkReachability> s_current{NetworkReachability::ReachableViaWifi};
}

NetworkReachability Reachability::Current() { return s_current.load(std::memory_order_acquire); }

void Reachability::Set(NetworkReachability value) { s_current.store(value, std::memory_order_release); }

void Reachability::Reset() { Set(NetworkReachability::ReachableViaWifi); }

}  // namespace Platform

namespace {
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Device, &Platform::Reachability::Reset);
}  // namespace
