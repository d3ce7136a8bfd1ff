#pragma once
// Fixture of the difficulty and earnings tests: the real save-data module with the game's
// buckets on the test's store, and a settings manager whose packaged document the test
// builds (its sections may be replaced between cases; the code reads them at every call).
// NextRun() is the next run of the application over the same stored data.

#include <memory>
#include <vector>

#include "core/facade/kestrun.h"
#include "core/save_data/buckets/bucket_gameplay.h"
#include "core/save_data/buckets/bucket_gameplay_submodule.h"
#include "core/save_data/save_data_manager.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_manager.h"
#include "tests/support/service_fixture.h"

namespace DifficultyTest {

class GameBuckets : public SVCore::SaveData::SaveDataManager::IDelegate {
public:
    void CreateProjectBuckets(std::vector<SVCore::SaveData::BucketPtr>& bucketsToAdd) override {
        bucketsToAdd.push_back(std::make_unique<BucketGameplaySubmodule>());
        bucketsToAdd.push_back(std::make_unique<BucketGameplay>());
    }
};

class PackagedDocument : public SVGameSettings::GameSettings::GameSettingsManager::IDelegate {
public:
    std::shared_ptr<SVGameSettings::GameSettings::GameSettings> document =
        std::make_shared<SVGameSettings::GameSettings::GameSettings>();
    std::shared_ptr<SVGameSettings::GameSettings::GameSettings> GetGameSettings() override { return document; }
};

class GameModulesTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        StartModules();
    }
    void TearDown() override {
        SVCore::Kestrun::ResetInstance();
        m_settings.reset();
        m_saveData.reset();
        ServiceTest::TearDown();
    }
    void NextRun() {
        SVCore::Kestrun::ResetInstance();
        m_settings.reset();
        m_saveData.reset();
        Restart();
        StartModules();
    }
    SVGameSettings::GameSettings::GameSettings& Document() { return *m_packaged.document; }
    SVCore::SaveData::SaveDataManager& SaveData() { return *m_saveData; }

private:
    void StartModules() {
        m_saveData = std::make_unique<SVCore::SaveData::SaveDataManager>();
        m_saveData->Initialise(&m_buckets);
        m_settings = std::make_unique<SVGameSettings::GameSettings::GameSettingsManager>();
        m_settings->Initialise(&m_packaged);
        SVCore::Kestrun::InitialiseCoreKestrun(m_saveData.get(), nullptr, {});
        SVCore::Kestrun::InitialiseGameSettingsKestrun(m_settings.get());
    }

    GameBuckets m_buckets;
    PackagedDocument m_packaged;
    std::unique_ptr<SVCore::SaveData::SaveDataManager> m_saveData;
    std::unique_ptr<SVGameSettings::GameSettings::GameSettingsManager> m_settings;
};

}  // namespace DifficultyTest
