#pragma once
// Fixture for tests of the service layer: a fresh engine, a real key-value
// store and data root in a temporary directory, and every class-wide state
// (facade, events, native stand-ins, device facts, clock; each registers its
// own reset, see platform/reset_hooks.h) cleared before and after each test.
// Restart() simulates the next run of the application on the same device: a
// fresh engine and run state over the same stored data and device facts.

#include <memory>
#include <string>

#include "tests/support/frame_driver.h"
#include "tests/support/temp_dir.h"

namespace TestSupport {

class ServiceTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Flushes nothing: whatever the run did not flush is lost, as in a crash.
    void Restart();
    // Opens the store file of this test as the process-wide store.
    void OpenStore();

    std::string StorePath() const { return m_dir.File("prefs.sqlite"); }
    const TempDir& Dir() const { return m_dir; }

private:
    TempDir m_dir{"heist-service"};
};

}  // namespace TestSupport
