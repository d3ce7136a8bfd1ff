#pragma once
// The player as the back end holds it (type id "player"). None of its fields
// is uploadable: changes go out through the update request's options.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/server_object_base.h"
#include "backend/model/server_object_document.h"

namespace SVServer::Player {

class Player : public Requests::ServerObjectDocument {
public:
    class Acquisition : public Requests::ServerObjectBase {
    public:
        std::optional<std::string> status;
        std::optional<std::string> source;
        std::optional<std::string> sourceHash;
        std::optional<std::string> campaign;
        std::optional<std::string> campaignHash;

        void AddMappings(Server::MappingTable& table) const override;
    };

    static constexpr const char* TYPE_ID = "player";

    std::optional<std::string> country;
    std::optional<std::string> pushNotificationToken;
    std::optional<std::string> status;
    int64_t lastActive = 0;
    std::optional<std::string> playerType;
    std::optional<std::vector<std::shared_ptr<Acquisition>>> acquisition;
    bool recordAnalytics = false;
    std::optional<std::string> advertisingID;
    std::optional<std::string> vendorID;
    bool pristinePlayer = false;
    std::optional<std::string> facebookBusinessToken;
    std::optional<std::string> adjustID;

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Player
