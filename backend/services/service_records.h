#pragma once
// The record types of the request services, registered with the object
// factory in one block: "product", "purchase", "bank", "currency",
// "product_category", "inventory_item", "base_inventory", "inventory_group",
// "inventory_item_category", "purchase_rule", "item_rarity",
// "mutation_history_data", "product_special_offer", "cross_promotion_ad",
// "cross_promotion_location". The back-end client registers them at start,
// after the player and settings types and before the consent record; ids that
// are already taken (a game may take one over) stay as they are.

namespace SVServer::Requests {

class ServiceRecords {
public:
    static void RegisterTypes();
};

}  // namespace SVServer::Requests
