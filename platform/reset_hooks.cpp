#include "platform/reset_hooks.h"

#include <utility>
#include <vector>

namespace Platform {

namespace {
std::vector<std::function<void()>>& Hooks(ResetHooks::Scope scope) {
    // Never destroyed: hooks may register from static initialisers of any unit.
    static auto* s_hooks = new std::vector<std::function<void()>>[3];
    return s_hooks[static_cast<int>(scope)];
}
}  // namespace

bool ResetHooks::Add(Scope scope, std::function<void()> hook) {
    if (hook) Hooks(scope).push_back(std::move(hook));
    return true;
}

void ResetHooks::Run(Scope scope) {
    // By index: a hook may register another one.
    auto& hooks = Hooks(scope);
    for (size_t i = 0; i < hooks.size(); ++i) {
        auto hook = hooks[i];
        hook();
    }
}

}  // namespace Platform
