/*
 * Tells the object factory which record class stands for which type id, so that objects in answers
 * can become typed records. It is a single block of registrations that keeps no state of its own.
 * The fifteen ids all differ, so no line here competes with another for an id.
 */
#include "backend/services/service_records.h"

#include "backend/model/server_object_factory.h"
#include "backend/services/bank/bank.h"
#include "backend/services/bank/currency.h"
#include "backend/services/bank/purchase_rule.h"
#include "backend/services/cross_promotion/cross_promotion_ad.h"
#include "backend/services/cross_promotion/cross_promotion_location_info.h"
#include "backend/services/inventory/inventory.h"
#include "backend/services/inventory/inventory_category.h"
#include "backend/services/inventory/inventory_group.h"
#include "backend/services/inventory/inventory_item.h"
#include "backend/services/inventory/item_rarity.h"
#include "backend/services/ledger/mutation_history_data.h"
#include "backend/services/products/product.h"
#include "backend/services/products/product_category.h"
#include "backend/services/products/product_special_offer.h"
#include "backend/services/products/purchase.h"

namespace SVServer::Requests {

void ServiceRecords::RegisterTypes() {
    using Server::ServerObjectFactory;
    // The id is the text used in the data and need not follow the class name. A new top-level
    // record type needs its own line here, while nested ones such as Product::Cost have none.
    ServerObjectFactory::RegisterType<Product>("product");
    ServerObjectFactory::RegisterType<Purchase>("purchase");
    ServerObjectFactory::RegisterType<Bank>("bank");
    ServerObjectFactory::RegisterType<Currency>("currency");
    ServerObjectFactory::RegisterType<ProductCategory>("product_category");
    ServerObjectFactory::RegisterType<InventoryItem>("inventory_item");
    // Inventory is registered as "base_inventory", and InventoryCategory below as
    // "inventory_item_category"; deriving these ids from the class names would give the wrong
    // text.
    ServerObjectFactory::RegisterType<Inventory>("base_inventory");
    ServerObjectFactory::RegisterType<InventoryGroup>("inventory_group");
    ServerObjectFactory::RegisterType<InventoryCategory>("inventory_item_category");
    ServerObjectFactory::RegisterType<PurchaseRule>("purchase_rule");
    ServerObjectFactory::RegisterType<ItemRarity>("item_rarity");
    ServerObjectFactory::RegisterType<MutationHistoryData>("mutation_history_data");
    ServerObjectFactory::RegisterType<ProductSpecialOffer>("product_special_offer");
    ServerObjectFactory::RegisterType<CrossPromotionAd>("cross_promotion_ad");
    ServerObjectFactory::RegisterType<CrossPromotionLocationInfo>("cross_promotion_location");
}

}  // namespace SVServer::Requests
