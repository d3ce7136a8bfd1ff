#pragma once
// One product of the store's catalogue with what it costs and what it grants.
// Type id "product". The nested records have no type id: they never stand
// alone in an answer.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"
#include "backend/model/server_object_document.h"

namespace SVServer::Requests {

class Product : public ServerObjectDocument {
public:
    // What the product costs.
    class Cost : public ServerObjectBase {
    public:
        int32_t value = 0;                            // "value": the amount
        RecordText                 relatedObjectType; // "related_object_type": kind of the thing paid with
        RecordText                 relatedCode;       // "related_code": currency code
        RecordText                 id;                // "id"

        void AddMappings(Server::MappingTable& table) const override;
    };

    // What the product grants.
    class SideEffect : public ServerObjectBase {
    public:
        int32_t quantity = 0;                         // "quantity"
        RecordText                 relatedObjectType; // "related_object_type"
        RecordText                 relatedCode;       // "related_code": the item or currency code granted
        RecordText                 relatedObjectID;   // "related_object_id"

        void AddMappings(Server::MappingTable& table) const override;
    };

    // Further display texts.
    class Descriptions : public ServerObjectBase {
    public:
        std::optional<std::string> description1;   // "description_1"
        std::optional<std::string> description2;   // "description_2"
        std::optional<std::string> description3;   // "description_3"
        std::optional<std::string> description4;   // "description_4"
        std::optional<std::string> bannerText1;    // "banner_text_1"
        std::optional<std::string> bannerText2;    // "banner_text_2"
        std::optional<std::string> rosetteText1;   // "rosette_text_1"
        std::optional<std::string> rosetteText2;   // "rosette_text_2"

        void AddMappings(Server::MappingTable& table) const override;
    };

    // Further cost conditions.
    class ExtraData : public ServerObjectBase {
    public:
        RecordText                 costUrl;    // "cost_url"
        bool costFacebookShare = false;        // "cost_facebook_share"
        bool costFacebookInvite = false;       // "cost_facebook_invite"
        bool costFacebookLike = false;         // "cost_facebook_like"
        bool costTwitterFollow = false;        // "cost_twitter_follow"
        int32_t costChallengeCount = 0;        // "cost_challenge_count"
        int32_t costPointCount = 0;            // "cost_point_count"
        int32_t costStarCount = 0;             // "cost_star_count"
        int32_t rewardVideoRequirement = 0;    // "rewardVideoRequirement"
        int32_t levelUnlockRequirement = 0;    // "levelUnlockRequirement"

        void AddMappings(Server::MappingTable& table) const override;
    };

    RecordText                 clientID;      // "client_id": the game's own id (the store looks products up by it)
    bool consumable = false;                  // "consumable": can be bought again
    bool active = false;                      // "active": on sale
    RecordText                 code;          // "code": product code
    RecordText                 name;          // "name"
    RecordText                 imageUrl;      // "image_url"
    RecordText                 currencyCode;  // "currencyCode": currency of the shop price
    RecordText                 priceCountry;  // "priceCountry": country of the shop price
    RecordText                 description;   // "description"
    std::optional<std::string> description2;  // "description_2"
    std::optional<std::string> description3;  // "description_3"
    // No JSON key: the store fills it from the platform store's product data;
    // the cache file keeps it.
    RecordText                 localizedPrice;
    // No JSON key: the store fills it from the platform store's product data;
    // the cache file keeps it, so an offline start shows the last known price.
    double price = 0.0;
    RecordText                 category;      // "category_id": object id of the ProductCategory
    RecordText                 subcategory;   // "sub_category"
    RecordText                 productType;   // "product_type"
    int32_t order = 0;                        // "order": position in the shop
    std::optional<std::vector<std::shared_ptr<Cost>>> costs;              // "costs"
    std::optional<std::vector<std::shared_ptr<SideEffect>>> sideEffects;  // "side_effects"
    std::shared_ptr<ExtraData> extraData;          // "extra_data"; none when the answer has none
    std::shared_ptr<Descriptions> descriptions;    // "descriptions"; none when the answer has none
    bool showInShop = false;                       // "show_in_shop"
    // "requires_store_receipt": bought with real money through the platform
    // store. Absent from older cache files: false until the fresh answer.
    bool requiresStoreReceipt = false;

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
