/*
 * Checks how language, region, keyboards, product locale and storage permission are answered,
 * first by the settings classes alone and then through the manager component and the facade. Most
 * tests script the static state of the DeviceLocation plugin, build an AndroidDeviceSettings and
 * compare its answers. The language codes returned join their parts with underscores, while
 * keyboard tags from the plugin come back with hyphens. Country codes are delivered through a
 * static event and not as a return value, so tests subscribe before they ask.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/device/android_device_settings.h"
#include "core/device/culture_info.h"
#include "core/device/device_settings.h"
#include "core/device/device_settings_manager.h"
#include "core/facade/kestrun.h"
#include "engine/game_object.h"
#include "engine/messages.h"
#include "engine/runtime.h"
#include "platform/device/device_info.h"
#include "platform/device/native_plugins.h"
#include "tests/core/core_services_fixture.h"
#include "tests/support/scoped_env.h"

using CoreServicesTesting::CoreServicesTest;
using Platform::DeviceLocation;
using SVCore::AndroidDeviceSettings;
using SVCore::DeviceSettings;
using Keyboard = SVCore::DeviceSettings::InstalledKeyboard;

namespace {

class DeviceSettingsTest : public CoreServicesTest {
protected:
    // Records every country-code event.
    void ListenForCountryCodes() {
        DeviceSettings::RecievedCountryCode.Subscribe([this](const std::string& code) { countryCodes.push_back(code); });
    }
    // Codes in the order raised. Comparing the whole vector also catches an event raised twice.
    std::vector<std::string> countryCodes;
};

}  // namespace

TEST_F(DeviceSettingsTest, LanguageCodeReducesTheDeviceLanguageTag) {
    struct Case {
        const char* tag;
        const char* code;
    };
    // A script wins over a region, so "sr-Latn-RS" becomes "sr_Latn". Chinese without a script
    // gets one: both "zh" and "zh-CN" become "zh_Hans". Otherwise the region stays, as in "pt_BR",
    // and the empty tag stays empty.
    for (Case c : {Case{"zh-Hant-TW", "zh_Hant"}, Case{"zh-CN", "zh_Hans"}, Case{"zh-Hans-CN", "zh_Hans"},
                   Case{"zh", "zh_Hans"}, Case{"pt-BR", "pt_BR"}, Case{"es", "es"}, Case{"sr-Latn-RS", "sr_Latn"},
                   Case{"en-GB", "en_GB"}, Case{"fr", "fr"}, Case{"", ""}}) {
        DeviceLocation::SetLanguageCode(c.tag);
        AndroidDeviceSettings settings;
        EXPECT_EQ(settings.GetLanguageCode(), c.code) << c.tag;
    }
}

TEST_F(DeviceSettingsTest, UnscriptedPluginAnswersFromTheDeviceLocale) {
    // No language code or country is scripted on the plugin here, so it builds its answer from
    // these two values: "fr" and "CA" become "fr-CA".
    Platform::DeviceInfo::SetLanguage("fr");
    Platform::DeviceInfo::SetRegion("CA");
    AndroidDeviceSettings settings;
    EXPECT_EQ(DeviceLocation::GetLanguageCode(), "fr-CA");
    EXPECT_EQ(settings.GetLanguageCode(), "fr_CA");
    EXPECT_EQ(settings.GetRegion(), "CA");
    EXPECT_EQ(settings.GetKeyboards(), (std::vector<Keyboard>{{"fr-CA", "français"}}));

    // A scripted country takes precedence over the device region. The settings object already
    // exists, so this also shows that the region is read at the call.
    DeviceLocation::SetCountry("BE");
    EXPECT_EQ(settings.GetRegion(), "BE");
}

TEST_F(DeviceSettingsTest, LocaleWithoutRegionGivesTheBareLanguageAndNoRegion) {
    struct Case {
        const char* lang;  // LANG; nullptr for unset
        const char* code;
        const char* region;
    };
    TestSupport::ScopedEnv env{"LC_ALL", "LC_MESSAGES", "LANG"};
    // The encoding after the dot is dropped, so "fr.UTF-8" gives "fr". The "C" locale and an unset
    // variable both give "en". None of these has a region, so the region is empty and not guessed
    // from the language.
    for (Case c : {Case{"fr", "fr", ""}, Case{"fr.UTF-8", "fr", ""}, Case{"C", "en", ""}, Case{nullptr, "en", ""},
                   Case{"pt_BR.UTF-8", "pt_BR", "BR"}}) {
        SCOPED_TRACE(c.lang ? c.lang : "(unset)");
        // In POSIX, LC_ALL and LC_MESSAGES take precedence over LANG, so a value left in either
        // could hide the one under test.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        // setenv needs a real string, so the null case has to remove the variable instead.
        if (c.lang)
            setenv("LANG", c.lang, 1);
        else
            unsetenv("LANG");
        AndroidDeviceSettings settings;
        EXPECT_EQ(settings.GetLanguageCode(), c.code);
        EXPECT_EQ(settings.GetRegion(), c.region);
    }
}

TEST_F(DeviceSettingsTest, KeyboardsAreNamedAfterTheirLanguageAndUnknownOnesSkipped) {
    // Of these nine entries six remain. The empty tag, "xx_YY" and "de_ZZ" are dropped; the last
    // shows that an unknown region is not reduced to its known language. Underscores become
    // hyphens in the result.
    DeviceLocation::SetKeyboards(std::vector<std::string>{"en_US", "fr", "", "xx_YY", "zh_TW", "sr_Latn_RS",
                                                          "zh-Hans", "de_ZZ", "pt_BR"});
    AndroidDeviceSettings settings;
    // The name is that of the language, without the region: "en-US" is plain "English". Chinese
    // names also tell the script, so "zh-TW" and "zh-Hans" differ.
    const std::vector<Keyboard> expected{{"en-US", "English"},   {"fr", "français"},   {"zh-TW", "中文(繁體)"},
                                         {"sr-Latn-RS", "srpski"}, {"zh-Hans", "中文(简体)"}, {"pt-BR", "português"}};
    EXPECT_EQ(settings.GetKeyboards(), expected);

    // A new walk on every call: a keyboard added meanwhile shows up.
    DeviceLocation::SetKeyboards(std::vector<std::string>{"de_AT"});
    // Clears the log so that it holds just the calls of the next walk: one for the count, then one
    // for index 0.
    DeviceLocation::ClearCalls();
    EXPECT_EQ(settings.GetKeyboards(), (std::vector<Keyboard>{{"de-AT", "Deutsch"}}));
    EXPECT_EQ(DeviceLocation::Calls(),
              (std::vector<Platform::PluginCall>{{"GetNumKeyboards", {}}, {"GetKeyboardLanguage", {"0"}}}));
}

TEST_F(DeviceSettingsTest, CultureLookupKnowsNeutralAndSpecificCultures) {
    // The lookup ignores case but returns the name in its standard form.
    auto gb = SVCore::CultureInfo::GetCultureInfo("EN-gb");
    ASSERT_TRUE(gb);
    EXPECT_EQ(gb->Name(), "en-GB");
    EXPECT_FALSE(gb->IsNeutralCulture());
    EXPECT_EQ(gb->Parent().Name(), "en");

    auto hant = SVCore::CultureInfo::GetCultureInfo("zh-Hant");
    ASSERT_TRUE(hant);
    EXPECT_TRUE(hant->IsNeutralCulture());
    EXPECT_EQ(hant->Parent().Name(), "zh");
    // The parent is not always the tag with its last part cut off: "zh-CN" goes to "zh-Hans",
    // which carries the script.
    EXPECT_EQ(SVCore::CultureInfo::GetCultureInfo("zh-CN")->Parent().Name(), "zh-Hans");
    // A neutral culture at the top has a parent with an empty name, so a walk up the parents can
    // stop there.
    EXPECT_EQ(SVCore::CultureInfo::GetCultureInfo("ja")->Parent().Name(), "");

    // The match needs hyphens and a known full name. "en_GB" fails for its underscore, and
    // "zh-Hant-CN" fails although "zh-Hant" is known.
    for (const char* unknown : {"", "xx", "en-ZZ", "en_GB", "english", "zh-Hant-CN"})
        EXPECT_FALSE(SVCore::CultureInfo::GetCultureInfo(unknown)) << unknown;
}

TEST_F(DeviceSettingsTest, NeutralSettingsGiveFixedAnswers) {
    ListenForCountryCodes();
    DeviceSettings settings;
    const auto keyboards = settings.GetKeyboards();
    EXPECT_EQ(keyboards, (std::vector<Keyboard>{{"en_GB", "English"}}));
    // A second call must give the same list, not one with the keyboard added again.
    EXPECT_EQ(settings.GetKeyboards(), keyboards);
    EXPECT_EQ(settings.GetLanguageCode(), "en_GB");
    EXPECT_EQ(settings.GetRegion(), "");
    EXPECT_FALSE(settings.HasStoragePermission());
    EXPECT_EQ(settings.OSVersionNumberAsFloat(), 0.0f);
    EXPECT_EQ(settings.ShortOSVersionNumber(), "");

    settings.RequestProductLocale("com.blarevox.heist.noads");
    EXPECT_EQ(countryCodes, std::vector<std::string>{"GB"});  // raised before the call returned
    // The neutral settings cannot obtain the permission, so the answer stays false after a
    // request.
    settings.RequestStoragePermision("t", "b", "ok");
    EXPECT_FALSE(settings.HasStoragePermission());
}

TEST_F(DeviceSettingsTest, WithoutThePluginTheNeutralAnswersAreGiven) {
    // The plugin is scripted with Brazilian values below although it is unavailable. Answers of
    // "en_GB" and "GB" therefore prove that these values are not used.
    DeviceLocation::SetAvailable(false);
    DeviceLocation::SetLanguageCode("pt-BR");
    DeviceLocation::SetCountry("BR");
    ListenForCountryCodes();
    AndroidDeviceSettings settings;
    EXPECT_EQ(settings.GetLanguageCode(), "en_GB");
    EXPECT_EQ(settings.GetRegion(), "");
    EXPECT_EQ(settings.GetKeyboards(), (std::vector<Keyboard>{{"en_GB", "English"}}));
    settings.RequestProductLocale("p");
    EXPECT_EQ(countryCodes, std::vector<std::string>{"GB"});
    settings.RequestStoragePermision("t", "b", "ok");
    EXPECT_FALSE(settings.HasStoragePermission());
    // The plugin is not called at all, and the permission request does not reach the platform
    // either.
    EXPECT_TRUE(DeviceLocation::Calls().empty());
    EXPECT_TRUE(Platform::DevicePermissions::Requests().empty());
}

TEST_F(DeviceSettingsTest, ProductLocaleRaisesTheDeviceCountryAtOnce) {
    DeviceLocation::SetCountry("BR");
    ListenForCountryCodes();
    AndroidDeviceSettings settings;
    settings.RequestProductLocale("com.blarevox.heist.noads");
    EXPECT_EQ(countryCodes, std::vector<std::string>{"BR"});
    // The product identifier is not passed on: the one call made is GetCountry, without arguments.
    EXPECT_EQ(DeviceLocation::Calls(), (std::vector<Platform::PluginCall>{{"GetCountry", {}}}));
}

TEST_F(DeviceSettingsTest, StoragePermissionGoesThroughThePlugin) {
    AndroidDeviceSettings settings;
    EXPECT_FALSE(settings.HasStoragePermission());

    // Makes the platform refuse, so the first request is made but the permission stays false.
    Platform::DevicePermissions::SetGrantOnRequest(false);
    settings.RequestStoragePermision("Storage", "We need it", "OK");
    EXPECT_FALSE(settings.HasStoragePermission());

    Platform::DevicePermissions::SetGrantOnRequest(true);
    settings.RequestStoragePermision("Storage", "We need it", "OK");
    EXPECT_TRUE(settings.HasStoragePermission());

    // Three permission checks alternate with two requests, which makes five calls. Index 1 is the
    // first request, and it must carry the title, body and button texts in that order.
    const auto calls = DeviceLocation::Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[1], (Platform::PluginCall{"RequestWriteExternalStoragePermission", {"Storage", "We need it", "OK"}}));
    // The refused request is recorded as well as the granted one, hence two equal entries.
    EXPECT_EQ(Platform::DevicePermissions::Requests(),
              (std::vector<std::string>(2, Platform::DevicePermissions::WRITE_EXTERNAL_STORAGE)));
}

TEST_F(DeviceSettingsTest, ManagerHoldsPluginSettingsAndTakesTheLocaleMessage) {
    DeviceLocation::SetLanguageCode("de-AT");
    ListenForCountryCodes();
    auto* go = Engine::GameObject::Create(SVCore::DeviceSettingsManager::OBJECT_NAME);
    auto* manager = go->AddComponent<SVCore::DeviceSettingsManager>();
    // Settings() returns the base type, so the cast is what tells the Android settings from the
    // neutral ones.
    EXPECT_NE(dynamic_cast<AndroidDeviceSettings*>(&manager->Settings()), nullptr);
    EXPECT_EQ(manager->Settings().GetLanguageCode(), "de_AT");

    // Stands for the native side answering later: the text of the message becomes the country code
    // of the event. The unknown message after it adds nothing, so "DE" remains the single entry.
    EXPECT_EQ(Engine::SendMessage("DeviceSettingsManager", "_OnProductLocaleFetched", std::string("DE")), 1);
    EXPECT_EQ(Engine::SendMessage("DeviceSettingsManager", "_OnSomethingElse", std::string("FR")), 0);
    EXPECT_EQ(countryCodes, std::vector<std::string>{"DE"});
}

TEST_F(DeviceSettingsTest, FacadeForwardsLanguageAndRegionWhileTheManagerLives) {
    // No core access at all, then core access without a manager.
    EXPECT_EQ(SVCore::Kestrun::Core(), nullptr);
    StartSaveData(nullptr);
    // Without a manager the facade answers with no value, which callers can tell apart from an
    // empty region.
    EXPECT_EQ(SVCore::Kestrun::Core()->DeviceGetLanguageCode(), std::nullopt);
    EXPECT_EQ(SVCore::Kestrun::Core()->DeviceGetRegion(), std::nullopt);

    // The facade was given a plain pointer to the save-data manager, and the next StartSaveData
    // replaces that manager. Resetting first keeps the facade from holding a pointer to the
    // destroyed one.
    SVCore::Kestrun::ResetInstance();
    DeviceLocation::SetLanguageCode("pt-BR");
    DeviceLocation::SetCountry("BR");
    auto* go = Engine::GameObject::Create(SVCore::DeviceSettingsManager::OBJECT_NAME);
    StartSaveData(Engine::Ref<SVCore::DeviceSettingsManager>(go->AddComponent<SVCore::DeviceSettingsManager>()));
    EXPECT_EQ(SVCore::Kestrun::Core()->DeviceGetLanguageCode(), "pt_BR");
    EXPECT_EQ(SVCore::Kestrun::Core()->DeviceGetRegion(), "BR");

    Engine::Destroy(go);
    // Destroy, unlike DestroyImmediate, takes effect with the frame, so a step is needed before
    // the manager counts as gone. The core access itself remains, and its answers go back to no
    // value.
    driver.Step();
    EXPECT_EQ(SVCore::Kestrun::Core()->DeviceGetLanguageCode(), std::nullopt);
    EXPECT_EQ(SVCore::Kestrun::Core()->DeviceGetRegion(), std::nullopt);
}
