/*
 * Packs one answer to a consent prompt into a single element and sends it through GDPR::Update.
 * Both public methods take the same path, so the version string alone tells the two kinds of
 * consent apart.
 */
#include "backend/services/gdpr/gdpr_server.h"

#include <memory>
#include <vector>

#include "backend/services/gdpr/gdpr.h"
#include "engine/type_name.h"

namespace SVServer::Requests {

GDPRServer::GDPRServer() : BaseServer(Engine::TypeName<GDPRServer>()) {}

void GDPRServer::UpdateGDPRAgreed(const std::string& version, bool agreed, int64_t time) {
    SendUpdatedGDPRAgreed(version, agreed, time);
}

void GDPRServer::UpdatePrivacyPolicyAgreed(const std::string& version, bool agreed, int64_t time) {
    SendUpdatedGDPRAgreed(version, agreed, time);
}

void GDPRServer::SendUpdatedGDPRAgreed(const std::string& version, bool agreed, int64_t time) {
    auto element = std::make_shared<GDPRConsentRecord::Element>();
    element->consentID = version;
    // These words are sent to the back end as they stand: agreed true gives "consented", false
    // gives "refused".
    element->status = std::string(agreed ? "consented" : "refused");
    element->deviceTime = time;
    GDPR::GDPROptions options({element});
    GDPR::Update(options, Bind(&GDPRServer::GDPRError), Bind(&GDPRServer::GDPRSuccess), {});
}

// Empty on purpose, like GDPRError: the retry flag set in GDPR::Update covers unanswered requests,
// and no delegate waits for a result.
void GDPRServer::GDPRSuccess(const Server::ResponseHandlerPtr&) {}

void GDPRServer::GDPRError(const SVCore::Utils::JsonTable&) {}

}  // namespace SVServer::Requests
