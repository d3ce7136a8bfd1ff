#pragma once
// The ad-mediation service's event-dispatch component, on the ad manager's
// scene object: once per frame it hands the service the frame's unscaled
// delta, so that the service's callbacks arrive on the main thread after
// their delays in unscaled time, and then runs the reports the adapter
// posted for after its call returned. Both stop with the component.

#include <functional>
#include <vector>

#include "engine/component.h"

namespace SVAds {

class AdMediationDispatch : public Engine::Component {
public:
    // Runs `report` in the next frame's dispatch.
    void Post(std::function<void()> report);

protected:
    void Update() override;

private:
    std::vector<std::function<void()>> m_posted;
};

}  // namespace SVAds
