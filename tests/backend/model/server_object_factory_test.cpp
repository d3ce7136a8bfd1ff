// The object factory and the game's record types.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "backend/client/game_server_interface.h"
#include "backend/model/json.h"
#include "backend/levels/level.h"
#include "backend/levels/level_order.h"
#include "backend/client/server_interface.h"
#include "backend/model/server_object_factory.h"
#include "backend/model/server_object_mappings.h"
#include "tests/backend/model/record_test_types.h"
#include "tests/support/frame_driver.h"

namespace {

using namespace RecordTestTypes;
using GameRequests::Level;
using GameRequests::LevelOrder;
using SVServer::Server::ServerObjectFactory;
using SVServer::Server::ServerObjectMappings;

// Adds nothing to the base, so it differs from LevelOrder only by its class; it is used to claim
// an id that is already taken.
class OtherOrder : public ServerObjectDocument {};
// Identical to Level except for its type, which shows that lookups by class do not fall back to a
// parent.
class SpecialLevel : public Level {};

// The registries start empty: they reset with the run's state.
class ServerObjectFactoryTest : public TestSupport::EngineTest {
protected:
    // Each test starts with the two game types registered, on top of whatever the base set-up
    // prepares. Tests that need an empty registry call Reset themselves.
    void SetUp() override {
        EngineTest::SetUp();
        GameServerInterface().RegisterServerObjects();
    }
};

// The ids come back in the order they were registered, not sorted: "vantrel_level" stands before
// "level_order".
TEST_F(ServerObjectFactoryTest, GameRegistersItsTwoTypesInOrder) {
    EXPECT_EQ(ServerObjectFactory::GetRegisteredTypes(), (std::vector<std::string>{"vantrel_level", "level_order"}));
    // Registration built the tables.
    EXPECT_EQ(ServerObjectMappings::GetKeys(typeid(Level))->size(), 10u);
    // GetKeys answers a pointer, so non-null here means that a table exists for the class.
    EXPECT_NE(ServerObjectMappings::GetKeys(typeid(LevelOrder)), nullptr);
}

// Covers the id given as a literal, a string and an optional. An unknown, empty, absent or null id
// gives a null record instead of an error, and ids are case sensitive.
TEST_F(ServerObjectFactoryTest, CreateInstance) {
    struct Case {
        const char* name;
        std::shared_ptr<ServerObjectDocument> made;
        // No type means that a null record is expected.
        std::optional<std::type_index> type;
    };
    const std::vector<Case> cases = {
        {"level", ServerObjectFactory::CreateInstance("vantrel_level"), std::type_index(typeid(Level))},
        {"order", ServerObjectFactory::CreateInstance(std::string("level_order")), std::type_index(typeid(LevelOrder))},
        {"order as optional", ServerObjectFactory::CreateInstance(std::optional<std::string>("level_order")),
         std::type_index(typeid(LevelOrder))},
        {"unregistered", ServerObjectFactory::CreateInstance("player"), std::nullopt},
        {"empty", ServerObjectFactory::CreateInstance(""), std::nullopt},
        {"none", ServerObjectFactory::CreateInstance(std::optional<std::string>()), std::nullopt},
        {"null text", ServerObjectFactory::CreateInstance(static_cast<const char*>(nullptr)), std::nullopt},
        {"other case", ServerObjectFactory::CreateInstance("Vantrel_Level"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ties the two together, so once the null records are skipped below, the expected type is
        // known to be set.
        ASSERT_EQ(c.made != nullptr, c.type.has_value());
        if (!c.made) continue;
        // typeid on a reference to a polymorphic object names its dynamic class, here Level or
        // LevelOrder rather than ServerObjectDocument.
        const auto& made = *c.made;
        EXPECT_EQ(std::type_index(typeid(made)), *c.type);
        EXPECT_FALSE(c.made->IsPopulated());
        EXPECT_FALSE(c.made->objectID.has_value());
        // The factory does not write the requested id into the new record; the object type stays
        // none until something fills it.
        EXPECT_FALSE(c.made->objectType.has_value());
        EXPECT_EQ(c.made->updatedOn, 0);
    }
    // Every call makes a new record.
    EXPECT_NE(ServerObjectFactory::CreateInstance("vantrel_level"), ServerObjectFactory::CreateInstance("vantrel_level"));
}

TEST_F(ServerObjectFactoryTest, FirstRegistrationOfAnIdStays) {
    // The id already belongs to LevelOrder, so this call must leave the registry as it was.
    ServerObjectFactory::RegisterType<OtherOrder>("level_order");
    auto made = ServerObjectFactory::CreateInstance("level_order");
    EXPECT_NE(dynamic_cast<LevelOrder*>(made.get()), nullptr);
    // The refusal holds in the other direction too: the class gains no id, and the list still has
    // two entries.
    EXPECT_FALSE(ServerObjectFactory::GetObjectType<OtherOrder>().has_value());
    EXPECT_EQ(ServerObjectFactory::GetRegisteredTypes().size(), 2u);
    // A refused registration builds nothing either.
    EXPECT_EQ(ServerObjectMappings::GetTable(typeid(OtherOrder)), nullptr);
}

TEST_F(ServerObjectFactoryTest, GetObjectTypeMatchesTheExactClass) {
    // Level now has two ids. Looking up by id finds the class under both, while looking up by
    // class answers the one registered first.
    ServerObjectFactory::RegisterType<Level>("level_again");
    struct Case {
        const char* name;
        std::optional<std::string> got;
        std::optional<std::string> expected;
    };
    // SpecialLevel derives from Level and ServerObjectDocument is a base of it, yet neither has an
    // id, because only the registered class itself matches.
    const std::vector<Case> cases = {
        {"level: the first id of the class", ServerObjectFactory::GetObjectType<Level>(), "vantrel_level"},
        {"order", ServerObjectFactory::GetObjectType<LevelOrder>(), "level_order"},
        {"derived class", ServerObjectFactory::GetObjectType<SpecialLevel>(), std::nullopt},
        {"base class", ServerObjectFactory::GetObjectType<ServerObjectDocument>(), std::nullopt},
        {"of a record", ServerObjectFactory::GetObjectType(LevelOrder()), "level_order"},
        {"of a derived record", ServerObjectFactory::GetObjectType(SpecialLevel()), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
    // The second id still makes records of the class.
    EXPECT_NE(dynamic_cast<Level*>(ServerObjectFactory::CreateInstance("level_again").get()), nullptr);
}

TEST_F(ServerObjectFactoryTest, ResetForgetsEveryRegistration) {
    // Clears both directions at once: the id no longer makes a record, and the class no longer has
    // an id.
    ServerObjectFactory::Reset();
    EXPECT_TRUE(ServerObjectFactory::GetRegisteredTypes().empty());
    EXPECT_EQ(ServerObjectFactory::CreateInstance("vantrel_level"), nullptr);
    EXPECT_FALSE(ServerObjectFactory::GetObjectType<Level>().has_value());
}

TEST_F(ServerObjectFactoryTest, BaseInterfaceRegistersNothing) {
    // The set-up has already registered the game types, which would otherwise still be listed
    // after the base interface's call.
    ServerObjectFactory::Reset();
    SVServer::ServerInterface().RegisterServerObjects();
    EXPECT_TRUE(ServerObjectFactory::GetRegisteredTypes().empty());
}

// Follows an answer from text to typed records: decode it, read the type of an entry, make a
// record of that type, then let the record parse the entry. Of the three entries, "x" names an
// unregistered type and is skipped, so two records remain.
TEST_F(ServerObjectFactoryTest, RecordsOfAnAnswerAreMadeByTypeAndParsed) {
    const SVCore::Utils::JsonValue answer = JSON::JsonDecode(R"({
        "a": {"object_id": "a", "object_type": "vantrel_level", "updated_on": 1700000000000,
              "name": "Stage 1", "level_type": "endstage", "client_id": "Level_01",
              "category_id": "city", "treasure_client_id": "Gold", "unknown": 5},
        "o": {"object_id": "o", "object_type": "level_order", "ordered_level_ids": ["b", "a"]},
        "x": {"object_id": "x", "object_type": "nobody"}
    })");
    ASSERT_TRUE(answer.IsTable());
    std::vector<std::shared_ptr<ServerObjectDocument>> made;
    // Entries are visited in the order of the text, which is why made[0] below is the level and
    // made[1] the order.
    for (const auto& [id, entry] : answer.AsTable()) {
        const auto* type = entry.AsTable().Find("object_type");
        // A missing or non-string type turns into the empty id, which makes no record, so such an
        // entry is skipped like an unknown type.
        auto record = ServerObjectFactory::CreateInstance(type && type->IsString() ? type->AsString() : "");
        if (!record) continue;
        record->ParseResponse(entry.AsTable(), true);
        made.push_back(record);
    }
    // Stops the test before made[0] and made[1] are indexed if a record is missing.
    ASSERT_EQ(made.size(), 2u);
    auto* level = dynamic_cast<Level*>(made[0].get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->objectID, "a");
    // The time is in the trillions, beyond 32 bits, so the field and the literal must both be
    // 64-bit.
    EXPECT_EQ(level->updatedOn, 1700000000000LL);
    // JSON keys and field names differ: "name" fills levelName and "category_id" fills category.
    // The key "unknown" has no field checked here and does not disturb the others.
    EXPECT_EQ(level->levelName, "Stage 1");
    EXPECT_EQ(level->levelType, "endstage");
    EXPECT_EQ(level->clientID, "Level_01");
    EXPECT_EQ(level->category, "city");
    EXPECT_EQ(level->treasureClientID, "Gold");
    // No level mapping is uploadable.
    EXPECT_TRUE(level->GenerateHashTable().Empty());

    auto* order = dynamic_cast<LevelOrder*>(made[1].get());
    ASSERT_NE(order, nullptr);
    // The list keeps the answer's order, "b" before "a".
    EXPECT_EQ(order->orderedLevelIDs, (std::vector<std::string>{"b", "a"}));
}

}  // namespace
