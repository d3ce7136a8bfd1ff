/*
 * Ties the JSON keys of the player record, and of the acquisition records nested in it, to their
 * members. The two classes fill separate tables, so a new acquisition key belongs in the nested
 * class and not in the player's table.
 */
#include "backend/services/player/player.h"

#include "backend/model/server_object_mappings.h"

namespace SVServer::Player {

void Player::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("country", &Player::country);
    table.AddMapping("push_notification_token", &Player::pushNotificationToken);
    table.AddMapping("status", &Player::status);
    table.AddMapping("last_active", &Player::lastActive);
    table.AddMapping("player_type", &Player::playerType);
    // The member is an optional list of shared records, whose elements bring their own table.
    table.AddMapping("acquisition", &Player::acquisition);
    table.AddMapping("record_analytics", &Player::recordAnalytics);
    table.AddMapping("advertising_id", &Player::advertisingID);
    table.AddMapping("vendor_id", &Player::vendorID);
    table.AddMapping("pristine_player", &Player::pristinePlayer);
    table.AddMapping("facebook_business_token", &Player::facebookBusinessToken);
    table.AddMapping("adjust_id", &Player::adjustID);
}

// Acquisition derives from ServerObjectBase and not from the document class, so no document keys
// are added before these.
void Player::Acquisition::AddMappings(Server::MappingTable& table) const {
    table.AddMapping("status", &Acquisition::status);
    table.AddMapping("source", &Acquisition::source);
    table.AddMapping("source_hash", &Acquisition::sourceHash);
    table.AddMapping("campaign", &Acquisition::campaign);
    table.AddMapping("campaign_hash", &Acquisition::campaignHash);
}

}  // namespace SVServer::Player
