/*
 * Checks the list helpers group by group: random picks, index and range handling, in-place
 * editing, and lists of engine objects. Most random tests reset the generator to a known seed
 * before drawing, so a failing seed can be run again; some loop over many seeds and assert what
 * must hold for each. Index and range rules are tables whose rows feed one list length or range to
 * several helpers, which shows where the helpers differ. The last test also has to step a frame,
 * because destroyed objects stay valid until the frame ends.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/helpers/list_extensions.h"
#include "engine/random.h"
#include "tests/support/frame_driver.h"

using SVCore::Utils::ListExtensions;
using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

namespace {

class ListExtensionsTest : public TestSupport::EngineTest {};

// ---------------------------------------------------------------- random picks

TEST_F(ListExtensionsTest, ShuffleMovesEveryItemInOneCycle) {
    // Three items have just two orders that leave none in place, the two rotations. Collecting the
    // results across 60 seeds shows that both turn up.
    std::set<Strings> seenOfThree;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        Engine::Random::InitState(seed);
        Strings two{"a", "b"};
        ListExtensions::Shuffle(two);
        // The only single cycle of two items is the swap, so the result is the same for every
        // seed. A plain shuffle would also return the original order for some seeds.
        EXPECT_EQ(two, (Strings{"b", "a"}));
        Strings three{"a", "b", "c"};
        ListExtensions::Shuffle(three);
        EXPECT_TRUE(three == (Strings{"b", "c", "a"}) || three == (Strings{"c", "a", "b"})) << three[0] << three[1];
        seenOfThree.insert(three);
        Ints ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        ListExtensions::Shuffle(ten);
        std::vector<bool> present(10, false);
        for (int i = 0; i < 10; ++i) {
            // No item may keep its index. The flags then show that each of the ten values is still
            // there once, with none lost or doubled.
            EXPECT_NE(ten[static_cast<size_t>(i)], i);
            present[static_cast<size_t>(ten[static_cast<size_t>(i)])] = true;
        }
        EXPECT_EQ(std::count(present.begin(), present.end(), true), 10);
    }
    EXPECT_EQ(seenOfThree.size(), 2u);
    Strings one{"a"};
    ListExtensions::Shuffle(one);
    EXPECT_EQ(one, (Strings{"a"}));
    Strings none;
    ListExtensions::Shuffle(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(ListExtensionsTest, ExcludingPicks) {
    Strings ab{"a", "b"};
    Strings abc{"a", "b", "c"};
    EXPECT_EQ(ListExtensions::GetRandomExcluding(Strings{"a"}, std::string("a")), "");
    EXPECT_EQ(ListExtensions::GetRandomExcluding(Strings{}, Strings{"a"}), "");
    // A one-item list gives no item even though index 5 excludes nothing in it; the three-item
    // list below falls back to its first item instead.
    EXPECT_EQ(ListExtensions::GetRandomExcludingIndex(Strings{"a"}, 5), "");
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        Engine::Random::InitState(seed);
        EXPECT_EQ(ListExtensions::GetRandomExcluding(ab, std::string("a")), "b");
        EXPECT_NE(ListExtensions::GetRandomExcluding(abc, Strings{"c", "a"}), "a");
        EXPECT_EQ(ListExtensions::GetRandomExcluding(abc, Strings{"c", "a"}), "b");
        EXPECT_NE(ListExtensions::GetRandomExcludingIndex(abc, 1), "b");
        EXPECT_EQ(ListExtensions::GetRandomExcludingIndex(abc, 3), "a");  // past the end: the first item
        std::string any = ListExtensions::GetRandomExcluding(abc, std::string("zzz"));  // not in the list
        EXPECT_TRUE(any == "a" || any == "b" || any == "c");
    }
}

TEST_F(ListExtensionsTest, ExcludingEverythingStopsAfterHundredDrawsPerItem) {
    Strings ab{"a", "b"};
    Engine::Random::InitState(7);
    // Both items are excluded, so no draw can be accepted. The call gives up at its limit and
    // returns the last draw, which is an excluded item.
    std::string picked = ListExtensions::GetRandomExcluding(ab, Strings{"a", "b"});
    float after = Engine::Random::Value();
    // Replaying 2 x 100 draws of the generator lands on the same next value.
    Engine::Random::InitState(7);
    // Keeps only the final draw of the replay, the one the pick must match.
    int last = 0;
    for (int i = 0; i < 2 * ListExtensions::MAX_ITERATION_MULT; ++i) last = Engine::Random::Range(0, 2);
    // Equal next values prove the pick used exactly 200 draws; one more or one fewer would shift
    // the sequence.
    EXPECT_EQ(Engine::Random::Value(), after);
    EXPECT_EQ(picked, ab[static_cast<size_t>(last)]);
}

TEST_F(ListExtensionsTest, WeightedPick) {
    Strings abc{"a", "b", "c"};
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        Engine::Random::InitState(seed);
        EXPECT_EQ(ListExtensions::GetRandomWithWeights(abc, {0.0f, 1.0f, 0.0f}), "b");
        EXPECT_EQ(ListExtensions::GetRandomWithWeights(abc, {0.0f, 0.0f, 0.0f}), "a");  // the draw is exactly 0
        // The weights add up to 5, so they need not sum to one.
        EXPECT_EQ(ListExtensions::GetRandomWithWeights(abc, {0.0f, 0.0f, 5.0f}), "c");
    }
    // Weights 3 and 1 give "a" an expected 300 of 400 picks. The bounds leave 50 either way, and
    // the fixed seeds make the count repeatable.
    int firsts = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        Engine::Random::InitState(seed);
        firsts += ListExtensions::GetRandomWithWeights(abc, {3.0f, 1.0f, 0.0f}) == "a" ? 1 : 0;
    }
    EXPECT_GT(firsts, 250);  // about three in four
    EXPECT_LT(firsts, 350);
    EXPECT_EQ(ListExtensions::GetRandomWithWeights(Strings{}, {1.0f}), "");
}

TEST_F(ListExtensionsTest, GetRandomAndLastItemOfEmptyListsAreNone) {
    EXPECT_EQ(ListExtensions::GetRandom(std::vector<Engine::GameObject*>{}), nullptr);
    // An empty list gives 0, which a caller cannot tell from a real last item of 0.
    EXPECT_EQ(ListExtensions::LastItem(Ints{}), 0);
    EXPECT_EQ(ListExtensions::LastItem(Ints{4, 5}), 5);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(ListExtensions::GetRandom(Ints{1, 2, 3}));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

// ---------------------------------------------------------------- indexes and ranges

struct IndexCase {
    int count;
    int index;
    // Not a modulo: with five items, index 7 gives 0 rather than 2, and -1 stays -1.
    int wrapped;
    // Only the upper end is limited: 7 becomes 4, while -1 stays -1. An empty list gives -1, its
    // length less one.
    int clamped;
    bool valid;
};

class IndexTable : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexTable, WrapClampAndValidity) {
    const IndexCase& c = GetParam();
    Ints list(static_cast<size_t>(c.count), 0);
    EXPECT_EQ(ListExtensions::WrapIndex(list, c.index), c.wrapped);
    EXPECT_EQ(ListExtensions::ClampIndex(list, c.index), c.clamped);
    EXPECT_EQ(ListExtensions::IsValidIndex(list, c.index), c.valid);
}

// The rows sit on and around both ends. In the empty list, index 0 wraps to 0 and is still not
// valid, so a wrapped index alone does not prove there is an item.
INSTANTIATE_TEST_SUITE_P(Indexes, IndexTable,
                         ::testing::Values(IndexCase{5, 5, 0, 4, false}, IndexCase{5, -1, -1, -1, false},
                                           IndexCase{5, 7, 0, 4, false}, IndexCase{5, 2, 2, 2, true},
                                           IndexCase{5, 0, 0, 0, true}, IndexCase{5, 4, 4, 4, true},
                                           IndexCase{0, 0, 0, -1, false}));

// One range for two helpers that read its end differently: Fill includes the end index, Split
// stops before it. For 1 to 3, Fill writes indexes 1, 2 and 3, while Split returns {1, 2}.
struct RangeCase {
    int start;
    int end;
    Ints filled;  // list of five zeros after Fill(..., 9, start, end)
    Ints split;   // Split of {0, 1, 2, 3, 4}
};

class RangeTable : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeTable, FillAndSplit) {
    const RangeCase& c = GetParam();
    Ints list(5, 0);
    ListExtensions::Fill(list, 9, c.start, c.end);
    EXPECT_EQ(list, c.filled);
    EXPECT_EQ(ListExtensions::Split(Ints{0, 1, 2, 3, 4}, c.start, c.end), c.split);
}

// An end equal to the length is accepted by both, and Fill then stops at the last item. An end of
// 6, a start at or past the length, or a reversed range changes nothing and yields an empty split.
// Range 0 to 0 fills one item but splits off none.
INSTANTIATE_TEST_SUITE_P(Ranges, RangeTable,
                         ::testing::Values(RangeCase{1, 5, {0, 9, 9, 9, 9}, {1, 2, 3, 4}},
                                           RangeCase{1, 6, {0, 0, 0, 0, 0}, {}},
                                           RangeCase{6, 2, {0, 0, 0, 0, 0}, {}},
                                           RangeCase{1, 3, {0, 9, 9, 9, 0}, {1, 2}},
                                           RangeCase{0, 0, {9, 0, 0, 0, 0}, {}},
                                           RangeCase{0, 5, {9, 9, 9, 9, 9}, {0, 1, 2, 3, 4}},
                                           RangeCase{5, 5, {0, 0, 0, 0, 0}, {}},
                                           RangeCase{3, 1, {0, 0, 0, 0, 0}, {}}));

TEST_F(ListExtensionsTest, FillEverything) {
    Ints list{1, 2, 3};
    ListExtensions::Fill(list, 7);
    EXPECT_EQ(list, (Ints{7, 7, 7}));
}

// ---------------------------------------------------------------- editing

TEST_F(ListExtensionsTest, StackAndQueueShorthands) {
    Strings list{"a", "b"};
    // Push and Unshift return the new length, not the item.
    EXPECT_EQ(ListExtensions::Push(list, std::string("c")), 3);
    EXPECT_EQ(ListExtensions::Unshift(list, std::string("z")), 4);
    EXPECT_EQ(list, (Strings{"z", "a", "b", "c"}));
    EXPECT_EQ(ListExtensions::Pop(list), "c");
    EXPECT_EQ(list, (Strings{"z", "a", "b"}));
    // With a repeated last item the first equal item goes.
    Strings repeated{"a", "b", "a"};
    EXPECT_EQ(ListExtensions::Pop(repeated), "a");
    EXPECT_EQ(repeated, (Strings{"b", "a"}));
    Strings empty;
    EXPECT_EQ(ListExtensions::Pop(empty), "");
    EXPECT_TRUE(empty.empty());
}

TEST_F(ListExtensionsTest, RemoveDuplicatesKeepsFirstOccurrences) {
    Ints list{3, 1, 3, 2, 1, 3};
    ListExtensions::RemoveDuplicates(list);
    // The survivors keep the order of their first appearance and are not sorted.
    EXPECT_EQ(list, (Ints{3, 1, 2}));
}

TEST_F(ListExtensionsTest, ConcatenateAndConcatAndClear) {
    Ints list{1};
    Ints more{2, 3};
    EXPECT_EQ(ListExtensions::Concatenate(&list, &more), &list);
    EXPECT_EQ(list, (Ints{1, 2, 3}));
    // A null source leaves the target as it was and still returns it; a null target returns null.
    EXPECT_EQ(ListExtensions::Concatenate(&list, static_cast<Ints*>(nullptr)), &list);
    EXPECT_EQ(ListExtensions::Concatenate(static_cast<Ints*>(nullptr), &more), nullptr);
    EXPECT_EQ(list, (Ints{1, 2, 3}));
    ListExtensions::Concatenate(list, list);  // a list appended to itself is doubled, not corrupted
    EXPECT_EQ(list, (Ints{1, 2, 3, 1, 2, 3}));

    Ints target{0};
    ListExtensions::ConcatAndClear(target, more);
    EXPECT_EQ(target, (Ints{0, 2, 3}));
    EXPECT_TRUE(more.empty());
    Ints keep{5};
    // With no target to receive the items, the source must keep them, or they would be lost.
    ListExtensions::ConcatAndClear(static_cast<Ints*>(nullptr), &keep);
    EXPECT_EQ(keep, (Ints{5}));
    ListExtensions::DebugLog(target);
}

// ---------------------------------------------------------------- engine objects

TEST_F(ListExtensionsTest, ValidityAndDestructionOfEngineObjects) {
    Engine::GameObject* a = Engine::GameObject::Create("A");
    Engine::GameObject* b = Engine::GameObject::Create("B");
    EXPECT_TRUE(ListExtensions::AreAllItemsValid(std::vector<Engine::GameObject*>{}));
    EXPECT_TRUE(ListExtensions::AreAllItemsValid(std::vector<Engine::GameObject*>{a, b}));
    EXPECT_FALSE(ListExtensions::AreAllItemsValid(std::vector<Engine::GameObject*>{a, nullptr, b}));
    // Zeros count as valid here; only a missing object, such as the null entry above, makes a list
    // invalid.
    EXPECT_TRUE(ListExtensions::AreAllItemsValid(Ints{0, 0}));

    // These references outlive the clearing of the list and are the only way left to see when the
    // objects go.
    std::vector<Engine::Ref<Engine::GameObject>> refs{a, b};
    // The null in the middle must not stop the objects around it from being destroyed.
    std::vector<Engine::GameObject*> list{a, nullptr, b};
    ListExtensions::DestroyAllAndClear(list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(ListExtensions::AreAllItemsValid(refs));  // destruction waits for the end of the frame
    driver.Step();
    EXPECT_FALSE(refs[0]);
    EXPECT_FALSE(refs[1]);
    EXPECT_FALSE(ListExtensions::AreAllItemsValid(refs));
}

}  // namespace
