/*
 * Ties the answer's keys to the ad's members through member pointers, so the mapping depends on
 * the class and not on one ad's values.
 */
#include "backend/services/cross_promotion/cross_promotion_ad.h"

namespace SVServer::Requests {

void CrossPromotionAd::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("location_id", &CrossPromotionAd::locationId);
    table.AddMapping("name", &CrossPromotionAd::name);
    table.AddMapping("ad_index", &CrossPromotionAd::adIndex);
    table.AddMapping("video_url", &CrossPromotionAd::videoUrl);
    table.AddMapping("loop_count", &CrossPromotionAd::loopCount);
    table.AddMapping("status", &CrossPromotionAd::status);
    // The key differs from the member's name, so renaming either to match the other would break
    // the link to the answer.
    table.AddMapping("actioned_url", &CrossPromotionAd::actionUrl);
    table.AddMapping("backup_image_url", &CrossPromotionAd::backupImageUrl);
    // Milliseconds in a 64-bit member, unlike the 32-bit index and loop count.
    table.AddMapping("timer_ms", &CrossPromotionAd::timer);
}

}  // namespace SVServer::Requests
