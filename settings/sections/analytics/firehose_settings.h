#pragma once
// The cloud data-stream uploader (root key "firehoseSettings"). The endpoint and ids are outside
// input, kept as given; the uploader that calls them checks them.

#include <cstdint>
#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class FirehoseSettings : public SVServer::Requests::ServerObjectBase {
public:
    // The analytics manager creates the stream provider at start only when set.
    bool enabled = false;
    // The provider sends its cached events once it holds this many (0: after every event).
    int32_t countToSend = 0;
    // Data stream the records are put into.
    SVServer::Requests::RecordText streamName;
    // Identity pool the provider takes its credentials from.
    SVServer::Requests::RecordText cognitoIdentityPoolID;
    // Service region of the pool and stream.
    SVServer::Requests::RecordText cognitoRegion;
    // Address the provider posts to; empty: its built-in endpoint.
    SVServer::Requests::RecordText apiEndPoint;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
