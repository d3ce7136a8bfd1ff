#pragma once
// A special offer of one product, with the conditions that show it. Type id
// "product_special_offer".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"
#include "backend/model/server_object_document.h"

namespace SVServer::Requests {

class ProductSpecialOffer : public ServerObjectDocument {
public:
    // One condition that shows the offer.
    class Trigger : public ServerObjectBase {
    public:
        RecordText                 conditionType;  // "condition_type"
        int64_t value = 0;                         // "value"

        void AddMappings(Server::MappingTable& table) const override;
    };

    RecordText                 productCode;                // "product_code": the product offered
    RecordText                 oldProductCode;             // "old_product_code": the product it stands against
    RecordText                 categoryID;                 // "category_id"
    RecordText                 imageURL;                   // "image_url"
    RecordText                 title;                      // "title"
    RecordText                 subtitle;                   // "subtitle"
    RecordText                 body;                       // "body"
    RecordText                 currentPricingDescriptor;   // "current_pricing_descriptor"
    RecordText                 previousPricingDescriptor;  // "previous_pricing_descriptor"
    std::optional<std::vector<std::string>> locations;     // "locations": where the offer may show
    std::optional<std::vector<std::shared_ptr<Trigger>>> triggers;  // "triggers"
    int32_t repeatCount = 0;       // "repeat_count": how often it may show
    int64_t cooldownTimer = 0;     // "cooldown_timer": ms between showings
    int32_t cooldownSessions = 0;  // "cooldown_sessions"
    int32_t cooldownBoots = 0;     // "cooldown_boots"

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
