#pragma once
// The client A/B test definitions: a data asset listing tests, each with its
// id and its weighted groups. JSON form:
//   {"clientABTests": [ {"assignPlayers": true, "brantorID": "test_id",
//                        "groups": [ {"clientID": "control", "weight": 1.0}, ... ]} ]}
// "assignPlayers" defaults to true, "brantorID" to none, "weight" to 0.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace SVServer::ClientAB {

struct ClientABTestGroup {
    // The group's value, saved on the device.
    std::string clientID;
    // Relative share of new players.
    float weight = 0.0f;
};

struct ClientABTest {
    // The test takes new players.
    bool assignPlayers = true;
    // The test id shared with the back end; a test without one is skipped.
    std::optional<std::string> brantorID;
    std::vector<ClientABTestGroup> groups;
};

struct ClientABTestScriptable {
    std::vector<ClientABTest> clientABTests;
};

// Readers for the data asset (Engine::Resources::LoadAsset); a member of the
// wrong kind throws, so a damaged asset loads as none.
void from_json(const nlohmann::json& j, ClientABTestGroup& group);
void from_json(const nlohmann::json& j, ClientABTest& test);
void from_json(const nlohmann::json& j, ClientABTestScriptable& asset);

}  // namespace SVServer::ClientAB
