/*
 * Gets this device's player record and reacts to what arrives about it later. Initialise
 * subscribes to two static events and then sends either a creation or a fetch through
 * PlayerServer. The answer returns through PlayerCreated or HandlePlayer, and both go through
 * SetPlayer, which stores the record and starts the run's single advertising-id request. The id
 * and token callbacks compare their value with the stored record and send an update only when it
 * differs.
 */
#include "backend/client/player_handler.h"

#include <cctype>

#include "backend/abtest/client_ab_test_system.h"
#include "backend/events/server_events.h"
#include "backend/client/server.h"
#include "backend/cache/response_object_handler.h"
#include "backend/services/gdpr/gdpr_consent_record.h"
#include "backend/services/player/player.h"
#include "core/analytics/player_created_schema.h"
#include "core/device/app_delegate_blarevox.h"
#include "core/facade/kestrun.h"
#include "core/utils/encryption.h"
#include "platform/device/advertising_id.h"

namespace SVServer::Player {

PlayerHandler::~PlayerHandler() {
    // The events outlive the handler; its listeners go with it.
    if (m_tokenSubscription) SVCore::AppDelegateBlarevox::RegisteredForRemoteNotifications.Unsubscribe(m_tokenSubscription);
    if (m_extraDataSubscription) Events::ServerEvents::ExtraData.Unsubscribe(m_extraDataSubscription);
}

// The subscriptions are made before the first request, so a token or extra data raised while that
// request is under way still reaches the handler.
void PlayerHandler::Initialise(Server::Server* server, Engine::Ref<SVCore::DeviceSettingsManager> deviceSettingsManager,
                               ClientAB::ClientABTestSystem* clientABTestSystem) {
    m_server = server;
    m_deviceSettingsManager = std::move(deviceSettingsManager);
    m_playerServer = std::make_unique<PlayerServer>(this);
    m_tokenSubscription = SVCore::AppDelegateBlarevox::RegisteredForRemoteNotifications.Subscribe(
        [this](const std::string& token) { GotNotificationToken(token); });
    m_extraDataSubscription = Events::ServerEvents::ExtraData.Subscribe(
        [this](const SVCore::Utils::JsonTable& extraData) { UpdatePlayerSegments(extraData); });
    // Without a server the handler stays subscribed but requests nothing, and AuthPlayerID answers
    // an empty string.
    if (!m_server) return;
    if (m_server->GetAuthPlayer().authPlayerId().empty())
        CreatePlayer(clientABTestSystem);
    else
        m_playerServer->GetPlayer(*m_server, m_server->GetAuthPlayer().authPlayerId());
}

void PlayerHandler::CreatePlayer(ClientAB::ClientABTestSystem* clientABTestSystem) {
    // Stays nullopt without a test system, so the player server can tell that case from an
    // assignment that gave no groups.
    std::optional<SVCore::Utils::JsonTable> groups;
    if (clientABTestSystem) groups = clientABTestSystem->AssignGroups();
    m_playerServer->CreatePlayer(*m_server, groups);
}

std::string PlayerHandler::AuthPlayerID() const {
    return m_server ? m_server->GetAuthPlayer().authPlayerId() : std::string();
}

// The analytics player id is set before the event is added, so the creation is reported under the
// new id. A null player is reported with an empty country and still announced.
void PlayerHandler::PlayerCreated(const std::shared_ptr<Player>& player, const Server::ResponseHandlerPtr& handler) {
    if (auto* analytics = SVCore::Kestrun::Analytics()) {
        analytics->SetPlayerID(AuthPlayerID());
        const std::string country = player ? player->country.value_or(std::string()) : std::string();
        analytics->AddEvent(SVAnalytics::PlayerCreatedSchema(country, m_segmentIDs.value_or(std::vector<std::string>{})));
    }
    SetPlayer(player);
    // A creation is a player answer too: the consent module hears its record (or none).
    PassConsentRecord(handler);
    Events::ServerEvents::SendNewPlayerEvent(player);
}

void PlayerHandler::HandlePlayer(const std::shared_ptr<Player>& player, const Server::ResponseHandlerPtr& handler) {
    SetPlayer(player);
    PassConsentRecord(handler);
    Events::ServerEvents::SendGotPlayerEvent(player);
}

void PlayerHandler::PassConsentRecord(const Server::ResponseHandlerPtr& handler) {
    if (SVCore::IGDPRManager* gdpr = m_gdprManager.Get())
        gdpr->SetConsentRecord(handler ? handler->GetHelperObject<Requests::GDPRConsentRecord>() : nullptr);
}

// A null record is ignored, so an earlier one stays in place.
void PlayerHandler::SetPlayer(const std::shared_ptr<Player>& player) {
    if (!player) return;
    m_player = player;
    if (m_requestedAdvertisingIDThisBoot) return;
    // Set before the request starts, so a later record, such as the answer to an update, cannot
    // start a second one.
    m_requestedAdvertisingIDThisBoot = true;
    Platform::AdvertisingId::RequestAdvertisingIdentifierAsync(
        [this, alive = std::weak_ptr<const bool>(m_alive)](const std::string& id, bool tracking,
                                                           const std::string& error) {
            // Checked before anything else, because the captured this pointer dangles once the
            // handler is destroyed.
            if (alive.expired()) return;
            GotAdvertisingIdentifier(id, tracking, error);
        });
}

void PlayerHandler::GotAdvertisingIdentifier(const std::string& advertisingId, bool trackingEnabled,
                                             const std::string&) {
    if (!trackingEnabled) return;
    std::string upper = advertisingId;
    // The id is put in upper case before hashing, so "ab-1f" and "AB-1F" give the same hash. The
    // cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string hashed = SVCore::Utils::Encryption::CalculateMD5Hash(upper);
    // The record holds the hashed form, so hash is compared with hash; an unchanged id costs no
    // request.
    if (m_player && m_player->advertisingID != hashed)
        m_playerServer->UpdatePlayerAdvertisingID(AuthPlayerID(), hashed);
}

void PlayerHandler::GotNotificationToken(const std::string& token) {
    if (m_playerServer && m_player && m_player->pushNotificationToken != token)
        m_playerServer->UpdatePlayerNotificationToken(AuthPlayerID(), token);
}

// Replaces the whole list when "segment_ids" is a list and otherwise keeps the previous one.
// Entries that are not strings are skipped: ["a", 7, "b"] gives a and b, while [] gives an empty
// list rather than none.
void PlayerHandler::UpdatePlayerSegments(const SVCore::Utils::JsonTable& extraData) {
    const SVCore::Utils::JsonValue* ids = extraData.Find("segment_ids");
    if (!ids) return;
    const SVCore::Utils::JsonList* list = ids->GetList();
    if (!list) return;
    std::vector<std::string> segments;
    for (const auto& id : *list)
        if (const auto* text = id.GetString()) segments.push_back(*text);
    m_segmentIDs = std::move(segments);
}

}  // namespace SVServer::Player
