#include "tests/support/service_fixture.h"

#include "engine/runtime.h"
#include "platform/storage/data_root.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/secret_store.h"

namespace TestSupport {

void ServiceTest::OpenStore() { Platform::KeyValueStore::SetDefault(Platform::KeyValueStore::Open(StorePath())); }

void ServiceTest::SetUp() {
    EngineTest::SetUp();
    Platform::DataRoot::SetRoot(m_dir.File("data"));
    // The protected store follows the data root of this test.
    Platform::SecretStore::ResetDefault();
    OpenStore();
}

void ServiceTest::TearDown() {
    ResetRunState();
    Platform::KeyValueStore::ResetDefault();
    Platform::SecretStore::ResetDefault();
    Platform::DataRoot::Reset();
    EngineTest::TearDown();
}

void ServiceTest::Restart() {
    // A new run: the engine and the run's class-wide state start again; the
    // scripted device and the stored data stay.
    ResetRunState();
    Platform::KeyValueStore::ResetDefault();
    OpenStore();
    driver.Install();
}

}  // namespace TestSupport
