// Start-up on a key-value store whose file cannot be written (a full disk,
// read-only media): every module starts, the stored values are read, the
// run's saves stay pending without a warning per save, and the first save
// that can write, or the next start that can, saves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bootstrap.h"
#include "core/core_component_types.h"
#include "core/facade/kestrun.h"
#include "core/save_data/buckets/bucket_gameplay.h"
#include "core/save_data/save_data_manager.h"
#include "core/stats/use_stats_manager.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "platform/storage/key_value_store.h"
#include "tests/support/service_fixture.h"
#include "tests/support/sqlite_fault_injector.h"

namespace {

using SVCore::Bootstrap;
using SVCore::Kestrun;
using Access = Platform::KeyValueStore::Access;
using Fault = TestSupport::SqliteFaultInjector::Fault;

constexpr const char* STAGE_KEY = ::BucketGameplay::COMPLETED_STAGE_COUNT;

class BootstrapUnwritableStoreTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        SVCore::RegisterCoreComponentTypes();
    }

    // A start on the packaged boot scene: the modules it started.
    std::vector<std::string> Boot() {
        Engine::SceneManager::LoadSceneNow("Boot");
        Bootstrap* boot = Bootstrap::Instance();
        return boot ? boot->StartedModules() : std::vector<std::string>{};
    }
    static SVCore::SaveData::SaveDataManager& SaveData() { return *Bootstrap::Instance()->GetSaveDataManager(); }
    static int Boots() { return Kestrun::Core()->GetUseStats()->GetNumberOfBoots(); }
    static int Stages() { return Kestrun::Core()->GetInt(STAGE_KEY, 0); }

    // Declared after the fixture's store, and gone only after its tear-down
    // closed that store.
    TestSupport::SqliteFaultInjector m_faults;
};

TEST_F(BootstrapUnwritableStoreTest, EveryModuleStartsOnAStoreThatOpensReadOnlyAndAWritableSaveKeepsItsChanges) {
    const std::vector<std::string> modules = Boot();
    ASSERT_FALSE(modules.empty());
    Kestrun::Core()->SetInt(STAGE_KEY, 4);
    Engine::Runtime::Instance().Pause(true);
    ASSERT_EQ(SaveData().GetStoreAccess(), Access::Writable);

    for (Fault fault : {Fault::DiskFull, Fault::ReadOnlyMedia}) {
        SCOPED_TRACE(fault == Fault::DiskFull ? "full disk" : "read-only media");
        const int bootsBefore = Boots();
        const int stagesBefore = Stages();
        m_faults.Set(fault);
        Restart();
        Engine::LogCapture log;
        EXPECT_EQ(Boot(), modules);
        EXPECT_EQ(SaveData().GetStoreAccess(), Access::ReadOnly);
        // What the file holds is read; this run's boot is counted.
        EXPECT_EQ(Stages(), stagesBefore);
        EXPECT_EQ(Boots(), bootsBefore + 1);

        Kestrun::Core()->SetInt(STAGE_KEY, stagesBefore + 1);
        Engine::Runtime::Instance().Pause(true);
        Engine::Runtime::Instance().Pause(false);
        Engine::Runtime::Instance().Pause(true);
        EXPECT_TRUE(SaveData().HasUnsavedChanges());
        EXPECT_FALSE(log.Contains(Engine::LogLevel::Warning, "could not be flushed"));

        // The medium takes writes again: the next save writes what was kept.
        m_faults.Set(Fault::None);
        Engine::Runtime::Instance().Quit();
        EXPECT_EQ(SaveData().GetStoreAccess(), Access::Writable);
        EXPECT_FALSE(SaveData().HasUnsavedChanges());
        Restart();
        Boot();
        EXPECT_EQ(Stages(), stagesBefore + 1);
        EXPECT_EQ(Boots(), bootsBefore + 2);
        Engine::Runtime::Instance().Quit();
    }
}

TEST_F(BootstrapUnwritableStoreTest, ARunThatNeverCouldWriteLosesOnlyItsOwnChangesAndTheNextStartSaves) {
    Boot();
    Kestrun::Core()->SetInt(STAGE_KEY, 4);
    Engine::Runtime::Instance().Quit();

    m_faults.Set(Fault::DiskFull);
    Restart();
    Boot();
    EXPECT_EQ(Stages(), 4);
    Kestrun::Core()->SetInt(STAGE_KEY, 5);
    Engine::Runtime::Instance().Quit();
    EXPECT_EQ(SaveData().GetStoreAccess(), Access::ReadOnly);

    m_faults.Set(Fault::None);
    Restart();
    Boot();
    EXPECT_EQ(SaveData().GetStoreAccess(), Access::Writable);
    EXPECT_EQ(Stages(), 4);
    EXPECT_EQ(Boots(), 2);
    Kestrun::Core()->SetInt(STAGE_KEY, 6);
    Engine::Runtime::Instance().Quit();
    Restart();
    Boot();
    EXPECT_EQ(Stages(), 6);
    EXPECT_EQ(Boots(), 3);
}

}  // namespace
