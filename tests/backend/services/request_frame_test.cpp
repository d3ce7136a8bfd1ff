// What every request service shares: group ids, the base arguments and the
// body of the ledger upload.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "backend/model/json.h"
#include "backend/services/base_options.h"
#include "backend/services/base_server.h"
#include "backend/services/ledger/partial_online_data.h"
#include "engine/runtime.h"
#include "tests/support/frame_driver.h"
#include "tests/support/json_member_of.h"

using TestSupport::MemberOf;

namespace {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVServer::Requests::BaseOptions;
using SVServer::Requests::BaseServer;
using SVServer::Requests::PartialOnlineData;
using Mutation = SVServer::Requests::PartialOnlineData::Mutation;

class RequestFrameTest : public TestSupport::EngineTest {};

// Adds nothing but a name to the base, so the group id checked below comes from BaseServer alone.
class FirstService : public BaseServer {
public:
    FirstService() : BaseServer("Test.FirstService") {}
};
class SecondService : public BaseServer {
public:
    SecondService() : BaseServer("Test.SecondService") {}
};

// The expected arguments, written as JSON text (members in order).
JsonValue Expected(const char* json) { return JSON::JsonDecode(json); }

TEST_F(RequestFrameTest, GroupIdsCountServicesInTheRun) {
    // One counter is shared by all service classes, and each constructor takes the next number: a
    // gets 0, b gets 1, and c gets 2 although it is only the second FirstService. The order of
    // these three lines decides the ids.
    FirstService a;
    SecondService b;
    FirstService c;
    EXPECT_EQ(a.GetRequestGroup(), "Test.FirstService0");
    EXPECT_EQ(b.GetRequestGroup(), "Test.SecondService1");
    EXPECT_EQ(c.GetRequestGroup(), "Test.FirstService2");
    EXPECT_EQ(BaseServer::InstanceCount(), 3);
    // Cancelling keeps the group id, so requests made afterwards are still filed under the same
    // group.
    a.CancelRequests();
    EXPECT_EQ(a.GetRequestGroup(), "Test.FirstService0");

    // A fresh engine (a new test, a new run) counts from 0 again.
    Engine::Runtime::Reset();
    // Must be built after the reset, since the number is taken at construction. The count starts
    // again at 0 even though a, b and c still exist.
    FirstService fresh;
    EXPECT_EQ(fresh.GetRequestGroup(), "Test.FirstService0");
}

TEST_F(RequestFrameTest, BaseArgumentsInTheirOrder) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*change)(BaseOptions&);
        const char* expected;
    };
    // The cases separate unset from empty: a reset sortBy leaves the member out, whereas a window
    // of 0 or an empty text counts as set and is sent.
    const std::vector<Case> cases = {
        {"defaults", [](BaseOptions&) {}, R"({"limit":1000,"sort_by":"new"})"},
        {"no sort", [](BaseOptions& o) { o.sortBy.reset(); }, R"({"limit":1000})"},
        {"zero windows are sent", [](BaseOptions& o) { o.hitsSize = 0; o.orderSize = 0; },
         R"({"limit":1000,"sort_by":"new","hits_size":0,"order_size":0})"},
        {"every argument",
         [](BaseOptions& o) {
             o.limit = 5;
             o.sortBy = "old";
             o.hitsSize = 10;
             o.orderSize = 20;
             o.queryText = "vault";
             o.filterBy = "world_1";
         },
         R"({"limit":5,"sort_by":"old","hits_size":10,"order_size":20,"query_text":"vault","filter_by":"world_1"})"},
        {"empty texts are sent", [](BaseOptions& o) { o.queryText = ""; o.filterBy = ""; },
         R"({"limit":1000,"sort_by":"new","query_text":"","filter_by":""})"},
        {"cache and group stay out of the arguments",
         [](BaseOptions& o) {
             o.cacheTimeOut = 5000;
             o.requestGroupId = "g0";
         },
         R"({"limit":1000,"sort_by":"new"})"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so a change made by one case does not reach the next.
        BaseOptions options;
        c.change(options);
        JsonTable args;
        options.UpdateArgs(args);
        EXPECT_EQ(JsonValue(args), Expected(c.expected)) << c.name;
    }
}

TEST_F(RequestFrameTest, AnArgumentAddedTwiceIsRefused) {
    // A subclass that reuses a base key is a programming error.
    class Clashing : public BaseOptions {
    public:
        // The base puts \"limit\" in first, so the second AddArg finds the key taken and throws
        // instead of overwriting 1000 with 3.
        void UpdateArgs(JsonTable& args) const override {
            BaseOptions::UpdateArgs(args);
            AddArg(args, "limit", 3);
        }
    };
    JsonTable args;
    EXPECT_THROW(Clashing().UpdateArgs(args), std::logic_error);
    // The same rule from the other side: the key is in the table before the base runs. UpdateArgs
    // therefore needs a table that holds none of its own keys.
    JsonTable filled{{"sort_by", "old"}};
    EXPECT_THROW(BaseOptions().UpdateArgs(filled), std::logic_error);
}

// The type and description are the same for every change, so the tests differ only in index,
// amount, object type and key.
Mutation Make(int32_t index, int32_t amount, Mutation::ObjectType type, const char* key) {
    Mutation m;
    m.mutationIndex = index;
    m.amount = amount;
    m.type = "spend";
    m.description = "upgrade speed";
    m.objectType = type;
    m.objectKey = key;
    return m;
}

// One change of each object type, because the type decides the member that carries the key: BANK
// sends it as currency_code, INVENTORY as item_code. The amount keeps its sign, so spending 50
// coins goes out as -50.
TEST_F(RequestFrameTest, LedgerUploadBody) {
    PartialOnlineData::PartialOnlineDataOptions options(
        {Make(7, -50, Mutation::ObjectType::BANK, "coins"), Make(8, 2, Mutation::ObjectType::INVENTORY, "taser")},
        std::vector<std::string>{"bank", "base_inventory"});
    JsonTable args;
    options.UpdateArgs(args);
    EXPECT_EQ(JsonValue(args),
              Expected(R"({"limit":1000,"sort_by":"new","queue":[)"
              R"({"mutation_index":7,"object_type":"bank","parameters":{"type":"spend","amount":-50,"description":"upgrade speed","currency_code":"coins"}},)"
              R"({"mutation_index":8,"object_type":"base_inventory","parameters":{"type":"spend","amount":2,"description":"upgrade speed","item_code":"taser"}}],)"
              R"("returned_object_types":["bank","base_inventory"]})"));
}

TEST_F(RequestFrameTest, LedgerUploadWithoutReturnedTypesOrChanges) {
    JsonTable args;
    // The two empty inputs are treated differently: no changes still give an empty \"queue\" list,
    // while return types that were not passed leave their member out.
    PartialOnlineData::PartialOnlineDataOptions({}).UpdateArgs(args);
    EXPECT_EQ(JsonValue(args), Expected(R"({"limit":1000,"sort_by":"new","queue":[]})"));

    // Kept in a local variable because parameters below is a reference into it and would dangle if
    // the table were a temporary.
    JsonTable inventoryOnly = PartialOnlineData::MutationElement(Make(1, 1, Mutation::ObjectType::INVENTORY, "crowbar"));
    const JsonTable& parameters = MemberOf(inventoryOnly, "parameters").AsTable();
    EXPECT_FALSE(parameters.Contains("currency_code"));
    EXPECT_EQ(MemberOf(parameters, "item_code"), JsonValue("crowbar"));
}

}  // namespace
