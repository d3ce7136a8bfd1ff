#pragma once
// The back end's fixture files (tests/fixtures/backend/<path>.json, each the
// "resources" object of one answer), read for record tests and served by the
// loopback back end.

#include <memory>
#include <string>
#include <string_view>

#include "backend/model/server_object_document.h"
#include "backend/model/server_object_factory.h"
#include "core/json/json_value.h"

namespace TestSupport {

// The folder of the fixture files.
const std::string& BackendFixturesDir();

// The decoded "resources" object of `path` ("bank", "vantrel/levels"); the
// test fails (and an empty table is returned) when the file is missing or not
// a JSON object.
SVCore::Utils::JsonTable LoadBackendFixture(std::string_view path);

// The record made by the object factory from member `id` of `section`
// ("hits" or "helper_objects") of a fixture, fully parsed; none when the
// member is missing, its type is not registered or it is not a T.
std::shared_ptr<SVServer::Requests::ServerObjectDocument> FixtureRecord(const SVCore::Utils::JsonTable& resources,
                                                                        std::string_view section, std::string_view id);
template <class T>
std::shared_ptr<T> FixtureRecord(const SVCore::Utils::JsonTable& resources, std::string_view section,
                                 std::string_view id) {
    return std::dynamic_pointer_cast<T>(FixtureRecord(resources, section, id));
}

}  // namespace TestSupport
