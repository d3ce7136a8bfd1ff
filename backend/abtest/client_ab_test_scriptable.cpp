/*
 * Fills the A/B test structures from JSON through the library's from_json lookup: reading the
 * asset reads its list of tests, and each test its groups. An exception in a group passes up
 * through all levels, so one bad member fails the whole asset.
 */
#include "backend/abtest/client_ab_test_scriptable.h"

#include <string>

#include <nlohmann/json.hpp>

namespace SVServer::ClientAB {

namespace {
// Members missing or null keep their defaults.
const nlohmann::json* FindMember(const nlohmann::json& j, const char* key) {
    // The result points into `j` and is valid only as long as `j` is.
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}
void RequireObject(const nlohmann::json& j, const char* what) {
    // 302 is the id the library itself uses for a value of the wrong type.
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, std::string(what) + " must be an object", &j);
}
}  // namespace

void from_json(const nlohmann::json& j, ClientABTestGroup& group) {
    RequireObject(j, "a client A/B group");
    // Reset first, so a reused target keeps no old value for a member the JSON leaves out.
    group = ClientABTestGroup{};
    if (const auto* v = FindMember(j, "clientID")) group.clientID = v->get<std::string>();
    if (const auto* v = FindMember(j, "weight")) {
        // Checked by hand because the library would convert a boolean to a float, turning `true`
        // into a weight of 1.
        if (!v->is_number()) throw nlohmann::json::type_error::create(302, "weight must be a number", v);
        group.weight = v->get<float>();
    }
}

void from_json(const nlohmann::json& j, ClientABTest& test) {
    RequireObject(j, "a client A/B test");
    test = ClientABTest{};
    if (const auto* v = FindMember(j, "assignPlayers")) test.assignPlayers = v->get<bool>();
    if (const auto* v = FindMember(j, "brantorID")) test.brantorID = v->get<std::string>();
    if (const auto* v = FindMember(j, "groups")) test.groups = v->get<std::vector<ClientABTestGroup>>();
}

void from_json(const nlohmann::json& j, ClientABTestScriptable& asset) {
    RequireObject(j, "a client A/B asset");
    asset = ClientABTestScriptable{};
    if (const auto* v = FindMember(j, "clientABTests")) asset.clientABTests = v->get<std::vector<ClientABTest>>();
}

}  // namespace SVServer::ClientAB
