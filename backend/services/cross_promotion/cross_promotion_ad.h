#pragma once
// One cross-promotion advertisement for another of the maker's games. Type id
// "cross_promotion_ad". An answer carries the ads as hits, in the order to
// use, and their locations as helper objects keyed by `locationId`.

#include <cstdint>
#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_document.h"

namespace SVServer::Requests {

class CrossPromotionAd : public ServerObjectDocument {
public:
    RecordText                 locationId;      // "location_id": object id of its location record
    RecordText                 name;            // "name"
    int32_t adIndex = 0;                        // "ad_index"
    RecordText                 videoUrl;        // "video_url"
    int32_t loopCount = 0;                      // "loop_count"
    RecordText                 status;          // "status"
    RecordText                 actionUrl;       // "actioned_url": opened when the player taps the ad
    RecordText                 backupImageUrl;  // "backup_image_url": shown without the video
    int64_t timer = 0;  // "timer_ms": wait while shown; 0 or less lets the display use its default

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
