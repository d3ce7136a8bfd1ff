#pragma once
// SocialProvider ("Facebook"): the router's provider for the social-network
// service, which takes named events and ad events. Construction initialises
// the service; its completion reports an app activation once the service says
// it is initialised. Events sent before the service is initialised are lost.
// A named event goes with a copy of its parameter table; when a value cannot
// be carried (a list or a table), the event goes by its name alone.

#include <string>

#include "analytics/providers/provider.h"

namespace SVAnalytics {

class SocialProvider : public Provider {
public:
    static constexpr const char* PROVIDER_NAME = "Facebook";

    SocialProvider();

    // The service's completion of its initialisation (here and in the scene
    // component): an app activation once the service is initialised.
    static void ActivateWhenInitialized();

protected:
    void LogAdEventInternal(const std::string& eventName) override;
    void LogEventInternal(const std::string& eventName, const Parameters* parameters) override;
};

}  // namespace SVAnalytics
