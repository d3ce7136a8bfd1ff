/*
 * Checks where the vendor id comes from and how long it lasts. A saved id is answered first;
 * otherwise one is derived from the device identifier, or, without that, from the package name and
 * a random hash. Each test starts the save data before asking, and sets the platform values a new
 * id depends on before the call that creates it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/facade/kestrun.h"
#include "core/device/vendor_id.h"
#include "engine/random.h"
#include "platform/device/device_info.h"
#include "platform/storage/key_value_store.h"
#include "tests/core/core_services_fixture.h"

using CoreServicesTesting::CoreServicesTest;
using SVCore::Utils::VendorID;

namespace {

class VendorIdTest : public CoreServicesTest {
protected:
    // The nullopt default keeps an absent key apart from any stored text.
    std::optional<std::string> Saved() { return SVCore::Kestrun::Core()->GetString("vendor_id", std::nullopt); }

    static bool IsUpperHex(const std::string& text) {
        if (text.size() != 32) return false;
        // The cast matters where char is signed: isdigit is undefined for negative values.
        for (char c : text)
            if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F')) return false;
        return true;
    }
};

}  // namespace

TEST_F(VendorIdTest, DeviceIdentifierIsHashedAndSaved) {
    StartSaveData();
    Platform::DeviceInfo::SetDeviceUniqueIdentifier("abc");
    EXPECT_EQ(VendorID::get(), "900150983CD24FB0D6963F7D28E17F72");  // MD5 of "abc"
    EXPECT_EQ(Saved(), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(VendorIdTest, WithoutDeviceIdentifierThePackageAndARandomHashAreUsed) {
    StartSaveData();
    Platform::DeviceInfo::SetPackageIdentifier("com.example.game");
    const std::string id = VendorID::get();
    const std::string prefix = "com.example.game:";
    // Has to be fatal, because substr on the next line throws when the id is shorter than the
    // prefix.
    ASSERT_EQ(id.substr(0, prefix.size()), prefix);
    EXPECT_TRUE(IsUpperHex(id.substr(prefix.size()))) << id;

    // Another installation at the same millisecond still gets another id.
    SVCore::Kestrun::Core()->DeleteKey("vendor_id");
    Engine::Random::InitState(12345);
    EXPECT_NE(VendorID::get(), id);
}

TEST_F(VendorIdTest, IdIsKeptInMemoryThenAcrossRuns) {
    StartSaveData();
    const std::string first = VendorID::get();
    // Nothing written yet: the second call answers from memory.
    EXPECT_FALSE(Platform::KeyValueStore::Default().HasKey("BUCKET_DEVICE"));
    AdvanceMs(5);
    EXPECT_EQ(VendorID::get(), first);

    WriteSaveData();
    Restart();
    // Deriving again would now give an MD5, so equality proves the saved id wins.
    Platform::DeviceInfo::SetDeviceUniqueIdentifier("a-device-that-appeared-later");
    EXPECT_EQ(VendorID::get(), first);
}

TEST_F(VendorIdTest, AnySavedTextIsAnsweredAsItIs) {
    StartSaveData();
    SVCore::Kestrun::Core()->SetString("vendor_id", "");
    Platform::DeviceInfo::SetDeviceUniqueIdentifier("abc");
    // The saved text, not the MD5 that the first test gets from "abc".
    EXPECT_EQ(VendorID::get(), "");
}
