/*
 * Draws a weighted group for each test that has none saved, and hands the new assignments back as
 * a table. Initialise must supply the definitions first, or AssignGroups returns nothing. Two
 * values come from one draw: the group's clientID is saved on the device, and its letter goes into
 * the returned table. GetGroupIDFromTestID later reads the saved value under the same key and test
 * id.
 */
#include "backend/abtest/client_ab_test_system.h"

#include "core/facade/kestrun.h"
#include "core/save_data/buckets/bucket_client_ab.h"
#include "core/text/text_encoding.h"
#include "engine/random.h"

namespace SVServer::ClientAB {

namespace {
constexpr const char* AB_TEST_GROUP = SVCore::SaveData::BucketClientAB::AB_TEST_GROUP;

float EngineRandomRange(float min, float max) { return Engine::Random::Range(min, max); }
}  // namespace

ClientABTestSystem::ClientABTestSystem() : m_randomRange(&EngineRandomRange) {}

void ClientABTestSystem::Initialise(std::shared_ptr<const ClientABTestScriptable> clientAB) {
    m_clientAB = std::move(clientAB);
}

void ClientABTestSystem::SetRandomRange(RandomRange range) {
    // An empty function restores the engine's generator, so the draw has something to call.
    m_randomRange = range ? std::move(range) : RandomRange(&EngineRandomRange);
}

// Position 0 gives "A" and 2 gives "C". Past "Z" it runs on through the character table: 26 gives
// "[".
std::string ClientABTestSystem::GroupLetter(std::size_t position) {
    std::string letter;
    SVCore::Utils::TextEncoding::AppendUtf8(letter, static_cast<char32_t>(U'A' + position));
    return letter;
}

std::optional<SVCore::Utils::JsonTable> ClientABTestSystem::AssignGroups() {
    if (!m_clientAB) return std::nullopt;
    SVCore::Kestrun::CoreAccess* core = SVCore::Kestrun::Core();
    SVCore::Utils::JsonTable assigned;
    for (const ClientABTest& test : m_clientAB->clientABTests) {
        if (!test.brantorID || test.brantorID->empty()) continue;
        const std::string& testID = *test.brantorID;
        if (core) {
            auto saved = core->GetString(AB_TEST_GROUP, std::nullopt, testID);
            // A player keeps the group once saved, and that test is left out of the returned
            // table. Without core access nothing can be read or saved, but groups are still drawn
            // and returned.
            if (saved && !saved->empty()) continue;
        }
        // Tested after the saved group: closing a test stops new draws but leaves saved groups in
        // place.
        if (!test.assignPlayers) continue;

        std::string letter;
        std::optional<std::string> clientID = SelectGroupForTest(test, letter);
        // A test without a group to draw gets no assignment: there is nothing
        // to save, and the back end must not hear of a group that does not exist.
        if (!clientID) continue;
        assigned.Set(testID, SVCore::Utils::JsonValue(letter));
        if (core) core->SetString(AB_TEST_GROUP, *clientID, testID);
    }
    // No new assignment gives no table at all, rather than an empty one.
    if (assigned.Empty()) return std::nullopt;
    return assigned;
}

std::optional<std::string> ClientABTestSystem::SelectGroupForTest(const ClientABTest& test, std::string& groupID) {
    float sum = 0.0f;
    // Added in the same order as `total` below, so both round alike and the last total reaches the
    // sum.
    for (const ClientABTestGroup& group : test.groups) sum += group.weight;
    const float r = m_randomRange(0.0f, sum);

    float total = 0.0f;
    for (std::size_t i = 0; i < test.groups.size(); ++i) {
        total += test.groups[i].weight;
        // Weights 1 and 3 give a sum of 4. With r = 2.5 the total is 1 after the first group, too
        // low, and 4 after the second, which is taken as "B". An r of 0 takes the first group.
        if (total >= r) {
            groupID = GroupLetter(i);
            return test.groups[i].clientID;
        }
    }
    // Reached when no total gets to r or the list is empty. The letter is then one past the last
    // group, and AssignGroups drops it because no clientID comes with it.
    groupID = GroupLetter(test.groups.size());
    return std::nullopt;
}

std::optional<std::string> ClientABTestSystem::GetGroupIDFromTestID(std::string_view brantorID) const {
    if (brantorID.empty()) return std::nullopt;
    SVCore::Kestrun::CoreAccess* core = SVCore::Kestrun::Core();
    if (!core) return std::nullopt;
    // Gives the saved clientID, not the letter that AssignGroups returned.
    return core->GetString(AB_TEST_GROUP, std::nullopt, brantorID);
}

}  // namespace SVServer::ClientAB
