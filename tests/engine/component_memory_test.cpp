// Where components live: side by side with others of their size, freed slots
// reused, alignment kept, and sizes beyond the pooled ones on the global heap.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/engine.h"
#include "tests/support/frame_driver.h"

using namespace Engine;

namespace {

class MemoryTest : public TestSupport::EngineTest {};

// An odd size of its own, so that no other test's components share its slots.
class Padded : public Component {
public:
    char bytes[712] = {};
};

TEST_F(MemoryTest, ComponentsOfOneSizeSitSideBySideAndFreedSlotsAreReused) {
    std::uintptr_t at[3];
    Padded* made[3];
    for (int i = 0; i < 3; ++i) {
        made[i] = GameObject::Create("O")->AddComponent<Padded>();
        at[i] = reinterpret_cast<std::uintptr_t>(made[i]);
    }
    const std::uintptr_t slot = (sizeof(Padded) + 15) / 16 * 16;
    // Objects, transforms and lists allocated in between do not come between them
    // (unless the first two fell on either side of a block's end).
    EXPECT_TRUE(at[1] - at[0] == slot || at[2] - at[1] == slot);
    Destroy(made[1]);
    driver.Step();  // freed at the end of the frame
    Padded* again = GameObject::Create("O")->AddComponent<Padded>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(again), at[1]);
}

class Reloaded : public Component {
public:
    char bytes[776] = {};
};

TEST_F(MemoryTest, ComponentsMadeAfterABulkDestroyTakeTheFreedSlotsInTheirOrder) {
    // A scene's worth of components destroyed together and the next scene's
    // made: the new ones take the slots first freed first, so they lie in
    // creation order again.
    std::vector<GameObject*> first;
    std::vector<std::uintptr_t> freed;
    for (int i = 0; i < 8; ++i) {
        first.push_back(GameObject::Create("Old"));
        freed.push_back(reinterpret_cast<std::uintptr_t>(first.back()->AddComponent<Reloaded>()));
    }
    for (GameObject* go : first) Destroy(go);
    driver.Step();
    for (int i = 0; i < 8; ++i) {
        auto at = reinterpret_cast<std::uintptr_t>(GameObject::Create("New")->AddComponent<Reloaded>());
        EXPECT_EQ(at, freed[static_cast<size_t>(i)]) << i;
    }
}

class alignas(64) Aligned : public Component {
public:
    float lanes[16] = {};
};

class Huge : public Component {
public:
    char bytes[5000] = {};
};

TEST_F(MemoryTest, OverAlignedAndLargeComponentsWork) {
    GameObject* go = GameObject::Create("O");
    for (int i = 0; i < 4; ++i) {
        auto* a = go->AddComponent<Aligned>();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 64, 0u);
        a->lanes[15] = 1.0f;
    }
    auto* h = go->AddComponent<Huge>();
    h->bytes[4999] = 1;
    auto copy = std::unique_ptr<Component>(new Huge(*h));
    EXPECT_EQ(static_cast<Huge*>(copy.get())->bytes[4999], 1);
    DestroyImmediate(go);
    driver.Step();
}

class ThrowsInConstructor : public Component {
public:
    explicit ThrowsInConstructor(bool fail) {
        if (fail) throw std::runtime_error("no");
    }
    char bytes[744] = {};
};

TEST_F(MemoryTest, AConstructorThatThrowsGivesItsSlotBack) {
    EXPECT_THROW((void)std::make_unique<ThrowsInConstructor>(true), std::runtime_error);
    auto first = std::make_unique<ThrowsInConstructor>(false);
    EXPECT_THROW((void)std::make_unique<ThrowsInConstructor>(true), std::runtime_error);
    auto second = std::make_unique<ThrowsInConstructor>(false);
    // The address as a number: a pointer's value is not to be used once its object is freed.
    const auto reused = reinterpret_cast<std::uintptr_t>(second.get());
    second.reset();
    auto third = std::make_unique<ThrowsInConstructor>(false);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(third.get()), reused);
    EXPECT_NE(first.get(), third.get());
}

}  // namespace
