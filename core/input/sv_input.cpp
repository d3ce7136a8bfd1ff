/*
 * Fetches the facade's core afresh for each query and tests it before the call, so callers need no
 * null check of their own.
 */
#include "core/input/sv_input.h"

#include "core/facade/kestrun.h"

namespace SVCore::Input {

bool SVInput::GetMouseButtonDown(int button) {
    auto* core = Kestrun::Core();
    return core && core->GetMouseButtonDown(button);
}

bool SVInput::GetMouseButton(int button) {
    auto* core = Kestrun::Core();
    return core && core->GetMouseButton(button);
}

bool SVInput::GetMouseButtonUp(int button) {
    auto* core = Kestrun::Core();
    return core && core->GetMouseButtonUp(button);
}

}  // namespace SVCore::Input
