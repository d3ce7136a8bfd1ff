#pragma once
// A loading spinner shown while any request it was told about is outstanding,
// together with the objects that come and go with it.

#include <vector>

#include "core/utils/base_behaviour.h"
#include "engine/game_object.h"
#include "engine/ref.h"

namespace SVCore::UI {

class LoadingSpinnerWidget : public Utils::BaseBehaviour {
public:
    void AddRequest();
    void RemoveRequest();
    void Clear();
    void ActivateSpinner(bool activate);
    void ActivateTurnOnObjects(bool activate);
    void SetTurnOnObjects(std::vector<Engine::Ref<Engine::GameObject>> objects) { m_turnOnObjects = std::move(objects); }
    int32_t PendingRequests() const { return m_numPendingRequests; }

protected:
    void Awake() override { ActivateSpinner(false); }

private:
    std::vector<Engine::Ref<Engine::GameObject>> m_turnOnObjects;
    int32_t m_numPendingRequests = 0;
};

}  // namespace SVCore::UI
