/*
 * Checks the static event hub that announces new players, fetched players and extra data. Each
 * test subscribes listeners or lambdas, raises events through the Send methods and looks at what
 * was recorded straight after, so delivery has to happen within the Send call. The events are
 * shared by the whole process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/events/server_events.h"

namespace {

using SVServer::Events::ServerEvents;
using PlayerPtr = ServerEvents::PlayerPtr;

// The player record is only passed along here, never read: a handle that
// points at some owned memory is enough to check which record arrived.
PlayerPtr FakePlayer(std::shared_ptr<int>& owner) {
    owner = std::make_shared<int>(0);
    // The aliasing constructor shares ownership with owner but exposes the cast address. Two live
    // owners have different addresses, so comparing handles tells the records apart. The pointer
    // must not be dereferenced as a player.
    return PlayerPtr(owner, reinterpret_cast<SVServer::Player::Player*>(owner.get()));
}

// Records the arguments of each call, so a test can check both how often it was called and with
// what.
class Listener {
public:
    void OnPlayer(const PlayerPtr& player) { players.push_back(player); }
    void OnExtraData(const SVCore::Utils::JsonTable& table) { tables.push_back(table); }
    std::vector<PlayerPtr> players;
    std::vector<SVCore::Utils::JsonTable> tables;
};

class ServerEventsTest : public ::testing::Test {
protected:
    // Reset before the test as well as after it, so that subscriptions left by other code in the
    // process can't add calls here.
    void SetUp() override { ServerEvents::Reset(); }
    void TearDown() override { ServerEvents::Reset(); }
};

TEST_F(ServerEventsTest, RaisingWithoutListenersDoesNothing) {
    std::shared_ptr<int> owner;
    EXPECT_NO_THROW(ServerEvents::SendGotPlayerEvent(FakePlayer(owner)));
    // A null player is a legal argument; the hub doesn't look into it.
    EXPECT_NO_THROW(ServerEvents::SendNewPlayerEvent(nullptr));
    EXPECT_NO_THROW(ServerEvents::SendExtraDataEvent({}));
    EXPECT_TRUE(ServerEvents::GotPlayer.Empty());
}

TEST_F(ServerEventsTest, EachEventReachesOnlyItsListenersWithItsArgument) {
    Listener created, fetched, extra;
    ServerEvents::NewPlayer.Subscribe(&created, &Listener::OnPlayer);
    ServerEvents::GotPlayer.Subscribe(&fetched, &Listener::OnPlayer);
    ServerEvents::ExtraData.Subscribe(&extra, &Listener::OnExtraData);

    std::shared_ptr<int> ownerA, ownerB;
    const PlayerPtr a = FakePlayer(ownerA), b = FakePlayer(ownerB);
    ServerEvents::SendNewPlayerEvent(a);
    ServerEvents::SendGotPlayerEvent(b);
    ServerEvents::SendExtraDataEvent(SVCore::Utils::JsonTable{{"segment_ids", SVCore::Utils::JsonList{"s1"}}});

    ASSERT_EQ(created.players.size(), 1u);
    EXPECT_EQ(created.players[0], a);
    ASSERT_EQ(fetched.players.size(), 1u);
    EXPECT_EQ(fetched.players[0], b);
    ASSERT_EQ(extra.tables.size(), 1u);
    EXPECT_TRUE(extra.tables[0].Contains("segment_ids"));
    // The created listener subscribed only to new players, so the extra data must not have reached
    // it.
    EXPECT_TRUE(created.tables.empty());
}

TEST_F(ServerEventsTest, ListenerAddedTwiceRunsTwiceAndRemovingOnceLeavesOne) {
    Listener listener;
    ServerEvents::GotPlayer.Subscribe(&listener, &Listener::OnPlayer);
    ServerEvents::GotPlayer.Subscribe(&listener, &Listener::OnPlayer);
    ServerEvents::SendGotPlayerEvent(nullptr);
    EXPECT_EQ(listener.players.size(), 2u);

    // Unsubscribe takes away one registration per call and reports whether it found one: true,
    // true, then false for two subscriptions.
    EXPECT_TRUE(ServerEvents::GotPlayer.Unsubscribe(&listener, &Listener::OnPlayer));
    listener.players.clear();
    ServerEvents::SendGotPlayerEvent(nullptr);
    EXPECT_EQ(listener.players.size(), 1u);

    EXPECT_TRUE(ServerEvents::GotPlayer.Unsubscribe(&listener, &Listener::OnPlayer));
    EXPECT_FALSE(ServerEvents::GotPlayer.Unsubscribe(&listener, &Listener::OnPlayer));
    listener.players.clear();
    ServerEvents::SendGotPlayerEvent(nullptr);
    EXPECT_TRUE(listener.players.empty());
}

TEST_F(ServerEventsTest, ListenersRunInTheOrderTheyWereAdded) {
    std::vector<std::string> calls;
    // Kept in a named object so that the same callback can be subscribed twice, before and after
    // the second one.
    const ServerEvents::PlayerEvent first = [&](const PlayerPtr&) { calls.push_back("first"); };
    ServerEvents::NewPlayer.Subscribe(first);
    auto second = ServerEvents::NewPlayer.Subscribe([&](const PlayerPtr&) { calls.push_back("second"); });
    ServerEvents::NewPlayer.Subscribe(first);
    ServerEvents::SendNewPlayerEvent(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first"}));

    calls.clear();
    // Removing by the returned handle takes out just the middle entry; the two around it keep
    // their order.
    ServerEvents::NewPlayer.Unsubscribe(second);
    ServerEvents::SendNewPlayerEvent(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first"}));
}

}  // namespace
