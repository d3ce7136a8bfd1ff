/*
 * Ties the JSON keys of a special offer and of its triggers to their members. The offer adds its
 * document base's entries first; a trigger has just its own two.
 */
#include "backend/services/products/product_special_offer.h"

#include "backend/model/server_object_mappings.h"

namespace SVServer::Requests {

void ProductSpecialOffer::Trigger::AddMappings(Server::MappingTable& table) const {
    table.AddMapping("condition_type", &Trigger::conditionType);
    table.AddMapping("value", &Trigger::value);
}

void ProductSpecialOffer::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("product_code", &ProductSpecialOffer::productCode);
    // Both product entries hold codes, not product records, so a reader has to look the products
    // up separately.
    table.AddMapping("old_product_code", &ProductSpecialOffer::oldProductCode);
    table.AddMapping("category_id", &ProductSpecialOffer::categoryID);
    table.AddMapping("image_url", &ProductSpecialOffer::imageURL);
    table.AddMapping("title", &ProductSpecialOffer::title);
    table.AddMapping("subtitle", &ProductSpecialOffer::subtitle);
    table.AddMapping("body", &ProductSpecialOffer::body);
    table.AddMapping("current_pricing_descriptor", &ProductSpecialOffer::currentPricingDescriptor);
    table.AddMapping("previous_pricing_descriptor", &ProductSpecialOffer::previousPricingDescriptor);
    table.AddMapping("locations", &ProductSpecialOffer::locations);
    // Each trigger in the list is a record with its own table, filled by Trigger::AddMappings
    // above.
    table.AddMapping("triggers", &ProductSpecialOffer::triggers);
    table.AddMapping("repeat_count", &ProductSpecialOffer::repeatCount);
    // The member is 64 bits wide because it counts milliseconds: a signed 32-bit count would end
    // at 2,147,483,647 ms, a little under 25 days.
    table.AddMapping("cooldown_timer", &ProductSpecialOffer::cooldownTimer);
    table.AddMapping("cooldown_sessions", &ProductSpecialOffer::cooldownSessions);
    table.AddMapping("cooldown_boots", &ProductSpecialOffer::cooldownBoots);
}

}  // namespace SVServer::Requests
