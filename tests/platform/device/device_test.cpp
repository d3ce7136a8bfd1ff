/*
 * Checks device facts, locale parsing and network reachability, all of which are reached through
 * static calls and so share state across the process. Device facts start from defaults or the
 * environment, give way to values set by a caller, and return to the start on Reset. Because that
 * state outlives a single test, the device fixture resets it after each one, and the reachability
 * test resets its own setting at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/device/device_info.h"
#include "platform/net/reachability.h"
#include "tests/support/scoped_env.h"

namespace {

using Platform::DeviceInfo;

class DeviceInfoTest : public ::testing::Test {
protected:
    // Overrides set by one test would otherwise be read as defaults by the next.
    void TearDown() override { DeviceInfo::Reset(); }
    // These are the three variables the tests change with setenv and unsetenv; the guard is a
    // member, so it lives exactly as long as one test.
    TestSupport::ScopedEnv m_env{"LC_ALL", "LC_MESSAGES", "LANG"};
};

TEST_F(DeviceInfoTest, LocaleNamesGiveLanguageAndRegion) {
    struct Case {
        const char* name;
        const char* language;
        const char* region;
    };
    // The encoding and modifier are dropped and the letter case is normalised: "FR_ca.ISO-8859-1"
    // gives "fr" and "CA". A bad region is dropped by itself, so "de_12" keeps "de", while a name
    // with no usable language falls back to "en" without a region.
    const Case cases[] = {
        {"en_GB.UTF-8", "en", "GB"}, {"de_AT@euro", "de", "AT"}, {"pt_BR", "pt", "BR"},
        {"FR_ca.ISO-8859-1", "fr", "CA"}, {"ja", "ja", ""},      {"fr", "fr", ""},
        {"fr.UTF-8", "fr", ""},        {"C", "en", ""},        {"C.UTF-8", "en", ""},
        {"POSIX", "en", ""},           {"", "en", ""},         {"??_!!", "en", ""},
        {"de_12", "de", ""},
    };
    for (const auto& c : cases) {
        auto locale = DeviceInfo::ParseLocale(c.name);
        EXPECT_EQ(locale.language, c.language) << c.name;
        EXPECT_EQ(locale.region, c.region) << c.name;
    }
}

TEST_F(DeviceInfoTest, EnvironmentPrecedenceAndOverrides) {
    setenv("LANG", "es_MX.UTF-8", 1);
    setenv("LC_MESSAGES", "it_CH.UTF-8", 1);
    // LC_ALL outranks both others, so it has to be absent for LC_MESSAGES to be seen winning over
    // LANG.
    unsetenv("LC_ALL");
    EXPECT_EQ(DeviceInfo::Language(), "it");
    EXPECT_EQ(DeviceInfo::Region(), "CH");
    setenv("LC_ALL", "nl_BE.UTF-8", 1);
    EXPECT_EQ(DeviceInfo::Language(), "nl");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(DeviceInfo::Region(), "MX");

    DeviceInfo::SetLanguage("sv");
    DeviceInfo::SetRegion("SE");
    EXPECT_EQ(DeviceInfo::Language(), "sv");
    EXPECT_EQ(DeviceInfo::Region(), "SE");
    DeviceInfo::Reset();
    // LANG still holds es_MX here, so "es" shows that Reset uncovers the environment again.
    EXPECT_EQ(DeviceInfo::Language(), "es");
}

TEST_F(DeviceInfoTest, FactsHaveDefaultsAndCanBeSet) {
    EXPECT_EQ(DeviceInfo::DeviceUniqueIdentifier(), "n/a");
    EXPECT_EQ(DeviceInfo::PackageIdentifier(), "com.blarevox.heist");
    // These facts are checked for being present, not for a fixed value.
    EXPECT_FALSE(DeviceInfo::ApplicationVersion().empty());
    EXPECT_FALSE(DeviceInfo::Model().empty());
    EXPECT_FALSE(DeviceInfo::OperatingSystem().empty());
    EXPECT_FALSE(DeviceInfo::ProcessorType().empty());
    EXPECT_GT(DeviceInfo::SystemMemoryMegabytes(), 0);
    EXPECT_EQ(DeviceInfo::ScreenWidth(), 1080);
    EXPECT_EQ(DeviceInfo::ScreenHeight(), 1920);

    DeviceInfo::SetDeviceUniqueIdentifier("device-1");
    DeviceInfo::SetApplicationVersion("2.3.4");
    DeviceInfo::SetModel("Phone X");
    DeviceInfo::SetSystemMemoryMegabytes(3072);
    DeviceInfo::SetScreen(720, 1280, 200.0f);
    EXPECT_EQ(DeviceInfo::DeviceUniqueIdentifier(), "device-1");
    EXPECT_EQ(DeviceInfo::ApplicationVersion(), "2.3.4");
    EXPECT_EQ(DeviceInfo::Model(), "Phone X");
    EXPECT_EQ(DeviceInfo::SystemMemoryMegabytes(), 3072);
    EXPECT_EQ(DeviceInfo::ScreenDpi(), 200.0f);
    DeviceInfo::Reset();
    EXPECT_EQ(DeviceInfo::DeviceUniqueIdentifier(), "n/a");
    EXPECT_EQ(DeviceInfo::ScreenWidth(), 1080);
}

TEST(ReachabilityTest, IsASettingDefaultingToWifi) {
    using Platform::NetworkReachability;
    using Platform::Reachability;
    EXPECT_EQ(Reachability::Current(), NetworkReachability::ReachableViaWifi);
    Reachability::Set(NetworkReachability::NotReachable);
    EXPECT_FALSE(Reachability::IsReachable());
    // A carrier connection counts as reachable just as wifi does; NotReachable is the value that
    // does not.
    Reachability::Set(NetworkReachability::ReachableViaCarrier);
    EXPECT_TRUE(Reachability::IsReachable());
    Reachability::Reset();
    EXPECT_EQ(Reachability::Current(), NetworkReachability::ReachableViaWifi);
}

}  // namespace
