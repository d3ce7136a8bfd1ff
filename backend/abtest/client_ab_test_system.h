#pragma once
// Client-side A/B groups. When a new player is created, every test of the
// client A/B asset that takes new players and has no group saved on this
// device gets a group by a weighted random draw; the group's value is saved
// under "AB_TEST_GROUP" with the test id as sub-key, and the creation request
// receives the table test id -> group letter ("A" for the first group, "B"
// for the second, ...).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backend/abtest/client_ab_test_scriptable.h"
#include "core/json/json_value.h"

namespace SVServer::ClientAB {

class ClientABTestSystem {
public:
    // A uniform float in the closed range [min, max].
    using RandomRange = std::function<float(float min, float max)>;

    ClientABTestSystem();

    // Takes the client A/B asset of the scene's configuration; none: no tests.
    void Initialise(std::shared_ptr<const ClientABTestScriptable> clientAB);

    // Draws and saves a group for every test that needs one; none when no
    // test was assigned in this call (or there is no asset).
    std::optional<SVCore::Utils::JsonTable> AssignGroups();

    // The weighted draw: answers the chosen group's clientID and gives its
    // letter back through groupID. A test without groups answers none, with
    // the letter past the last group.
    std::optional<std::string> SelectGroupForTest(const ClientABTest& test, std::string& groupID);

    // The group value saved for the test; none for an empty id or an unassigned test.
    std::optional<std::string> GetGroupIDFromTestID(std::string_view brantorID) const;

    const std::shared_ptr<const ClientABTestScriptable>& GetClientAB() const { return m_clientAB; }

    // The source of the draw; the engine's random source unless replaced.
    void SetRandomRange(RandomRange range);

    // The letter of the group at a position: "A" + position.
    static std::string GroupLetter(std::size_t position);

private:
    std::shared_ptr<const ClientABTestScriptable> m_clientAB;
    RandomRange m_randomRange;
};

}  // namespace SVServer::ClientAB
