#pragma once
// What gameplay calls for the player's touches: the gated answers of the
// facade's core access (false without the input controller).

namespace SVCore::Input {

class SVInput {
public:
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
};

}  // namespace SVCore::Input
