/*
 * Turns fixture files into JSON tables and single table entries into typed records.
 * LoadBackendFixture() reports its problems as test failures, while FixtureRecord() answers null
 * and leaves the check to its caller.
 */
#include "tests/support/backend_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backend/model/json.h"

#ifndef HEIST_BACKEND_FIXTURES_DIR
#error "HEIST_BACKEND_FIXTURES_DIR names the folder of the back end's fixture files"
#endif

namespace TestSupport {

using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

const std::string& BackendFixturesDir() {
    static const std::string dir = HEIST_BACKEND_FIXTURES_DIR;
    return dir;
}

JsonTable LoadBackendFixture(std::string_view path) {
    // The path may contain folders: "vantrel/levels" becomes "vantrel/levels.json" below the
    // fixture folder.
    const std::string file = BackendFixturesDir() + "/" + std::string(path) + ".json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // ADD_FAILURE lets the function go on to return a value; a fatal ASSERT_ works only in
        // functions returning void.
        ADD_FAILURE() << "no fixture file " << file;
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    JsonValue decoded = JSON::JsonDecode(text.str());
    if (!decoded.IsTable()) {
        ADD_FAILURE() << "fixture " << file << " is not a JSON object";
        return {};
    }
    // The table is a member of a local value, so without the move it would be copied.
    return std::move(decoded.AsTable());
}

std::shared_ptr<SVServer::Requests::ServerObjectDocument> FixtureRecord(const JsonTable& resources,
                                                                        std::string_view section, std::string_view id) {
    const JsonValue* members = resources.Find(section);
    const JsonValue* entry = members && members->IsTable() ? members->AsTable().Find(id) : nullptr;
    if (!entry || !entry->IsTable()) return nullptr;
    const JsonValue* type = entry->AsTable().Find("object_type");
    if (!type || !type->IsString()) return nullptr;
    // The entry's own "object_type" selects the class, so the type must be registered with the
    // factory before this call.
    auto record = SVServer::Server::ServerObjectFactory::CreateInstance(type->AsString());
    if (record) record->ParseResponse(entry->AsTable(), true);
    return record;
}

}  // namespace TestSupport
