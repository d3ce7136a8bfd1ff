#pragma once
// The player as the back end holds it (type id "player"). None of its fields
// is uploadable: changes go out through the update request's options.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"
#include "backend/model/server_object_document.h"

namespace SVServer::Player {

class Player : public Requests::ServerObjectDocument {
public:
    class Acquisition : public Requests::ServerObjectBase {
    public:
        Requests::RecordText status;
        Requests::RecordText source;
        Requests::RecordText sourceHash;
        Requests::RecordText campaign;
        Requests::RecordText campaignHash;

        void AddMappings(Server::MappingTable& table) const override;
    };

    static constexpr const char* TYPE_ID = "player";

    Requests::RecordText country;
    Requests::RecordText pushNotificationToken;
    Requests::RecordText status;
    int64_t lastActive = 0;
    Requests::RecordText playerType;
    std::optional<std::vector<std::shared_ptr<Acquisition>>> acquisition;
    bool recordAnalytics = false;
    Requests::RecordText advertisingID;
    Requests::RecordText vendorID;
    bool pristinePlayer = false;
    Requests::RecordText facebookBusinessToken;
    Requests::RecordText adjustID;

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Player
