/*
 * Ties the JSON keys of a product, and of the four record kinds nested in it, to the members that
 * hold their values. Each AddMappings fills the table it is given and changes nothing in the
 * record, so it can be const. Product adds its base class's entries before its own, while the
 * nested records add only their own. A key and its member must stay paired here, because the
 * member's name plays no part in the match.
 */
#include "backend/services/products/product.h"

#include "backend/model/server_object_mappings.h"

namespace SVServer::Requests {

// Unlike Product, a cost calls no base version first: it derives from ServerObjectBase rather than
// ServerObjectDocument, and its "id" is an entry of its own.
void Product::Cost::AddMappings(Server::MappingTable& table) const {
    table.AddMapping("value", &Cost::value);
    table.AddMapping("related_object_type", &Cost::relatedObjectType);
    table.AddMapping("related_code", &Cost::relatedCode);
    table.AddMapping("id", &Cost::id);
}

void Product::SideEffect::AddMappings(Server::MappingTable& table) const {
    table.AddMapping("quantity", &SideEffect::quantity);
    table.AddMapping("related_object_type", &SideEffect::relatedObjectType);
    table.AddMapping("related_code", &SideEffect::relatedCode);
    table.AddMapping("related_object_id", &SideEffect::relatedObjectID);
}

// The keys "description_2" and "description_3" also occur in Product's table. They fill different
// members there, since each record kind has its own entries.
void Product::Descriptions::AddMappings(Server::MappingTable& table) const {
    table.AddMapping("description_1", &Descriptions::description1);
    table.AddMapping("description_2", &Descriptions::description2);
    table.AddMapping("description_3", &Descriptions::description3);
    table.AddMapping("description_4", &Descriptions::description4);
    table.AddMapping("banner_text_1", &Descriptions::bannerText1);
    table.AddMapping("banner_text_2", &Descriptions::bannerText2);
    table.AddMapping("rosette_text_1", &Descriptions::rosetteText1);
    table.AddMapping("rosette_text_2", &Descriptions::rosetteText2);
}

void Product::ExtraData::AddMappings(Server::MappingTable& table) const {
    table.AddMapping("cost_url", &ExtraData::costUrl);
    table.AddMapping("cost_facebook_share", &ExtraData::costFacebookShare);
    table.AddMapping("cost_facebook_invite", &ExtraData::costFacebookInvite);
    table.AddMapping("cost_facebook_like", &ExtraData::costFacebookLike);
    table.AddMapping("cost_twitter_follow", &ExtraData::costTwitterFollow);
    table.AddMapping("cost_challenge_count", &ExtraData::costChallengeCount);
    table.AddMapping("cost_point_count", &ExtraData::costPointCount);
    table.AddMapping("cost_star_count", &ExtraData::costStarCount);
    // The last two keys are in camel case while the others use underscores. The spelling is that
    // of the JSON, so making them uniform would break the match.
    table.AddMapping("rewardVideoRequirement", &ExtraData::rewardVideoRequirement);
    table.AddMapping("levelUnlockRequirement", &ExtraData::levelUnlockRequirement);
}

void Product::AddMappings(Server::MappingTable& table) const {
    // Without this call the entries that ServerObjectDocument contributes would be missing from a
    // product's table.
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("client_id", &Product::clientID);
    table.AddMapping("consumable", &Product::consumable);
    table.AddMapping("active", &Product::active);
    table.AddMapping("code", &Product::code);
    table.AddMapping("name", &Product::name);
    table.AddMapping("image_url", &Product::imageUrl);
    table.AddMapping("currencyCode", &Product::currencyCode);
    table.AddMapping("priceCountry", &Product::priceCountry);
    table.AddMapping("description", &Product::description);
    table.AddMapping("description_2", &Product::description2);
    table.AddMapping("description_3", &Product::description3);
    // Key and member differ in name here: "category_id" fills `category`, which holds an id and
    // not a category record.
    table.AddMapping("category_id", &Product::category);
    table.AddMapping("sub_category", &Product::subcategory);
    table.AddMapping("product_type", &Product::productType);
    table.AddMapping("order", &Product::order);
    // The list is optional and its elements are shared pointers, so readers have to handle an
    // absent list, an empty list and a null element, as ProductExtensions does.
    table.AddMapping("costs", &Product::costs);
    table.AddMapping("side_effects", &Product::sideEffects);
    table.AddMapping("extra_data", &Product::extraData);
    table.AddMapping("descriptions", &Product::descriptions);
    table.AddMapping("show_in_shop", &Product::showInShop);
    table.AddMapping("requires_store_receipt", &Product::requiresStoreReceipt);
    // These two are entered by field name instead of JSON key, which keeps them known to the table
    // although no answer supplies them.
    table.AddUnmappedField("localizedPrice", &Product::localizedPrice);
    table.AddUnmappedField("price", &Product::price);
}

}  // namespace SVServer::Requests
