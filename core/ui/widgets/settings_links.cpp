/*
 * Holds one replaceable source function and calls it at each lookup, so no link is cached here.
 */
#include "core/ui/widgets/settings_links.h"

#include <utility>

#include "platform/reset_hooks.h"

namespace SVCore::UI {

namespace {
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, [] { SettingsLinks::SetSource(nullptr); });
}  // namespace

SettingsLinks::Source& SettingsLinks::InstalledSource() {
    // Built on first use, so a call made during static initialisation finds it ready.
    static Source s_source;
    return s_source;
}

void SettingsLinks::SetSource(Source source) { InstalledSource() = std::move(source); }

SettingsLinks::Links SettingsLinks::Current() {
    const Source& source = InstalledSource();
    return source ? source() : Links{};
}

}  // namespace SVCore::UI
