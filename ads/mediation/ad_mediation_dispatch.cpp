#include "ads/mediation/ad_mediation_dispatch.h"

#include <utility>

#include "engine/time.h"
#include "platform/services/ad_mediation_service.h"

namespace SVAds {

void AdMediationDispatch::Post(std::function<void()> report) { m_posted.push_back(std::move(report)); }

void AdMediationDispatch::Update() {
    // Runs before the queue is taken, so a report posted during this call still runs in the same
    // frame.
    Platform::AdMediationService::Dispatch(Engine::Time::UnscaledDeltaTime());
    // Reports posted meanwhile wait for the next frame.
    std::vector<std::function<void()>> posted = std::move(m_posted);
    m_posted.clear();
    // Walks a local list, so a report that calls Post cannot invalidate this loop.
    for (auto& report : posted)
        if (report) report();
}

}  // namespace SVAds
