// The settings sources of the core's readers (reminders, force-connection
// rule, reward-ad-blocker timing, web-image cache time-out, the pop-ups'
// links) over a real settings manager and
// the loopback back end: before any download each answers from the packaged
// default, after the back end's document replaced it each answers from the
// new one (a source made before the update reads the document of the moment,
// never a copy), and once the manager is gone each answers none. Install
// hands them to their readers.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/client/popup_force_upgrade.h"
#include "core/facade/kestrun.h"
#include "core/ui/widgets/settings_links.h"
#include "engine/game_object.h"
#include "platform/net/link_opener.h"
#include "platform/device/local_notifications.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_manager.h"
#include "settings/manager/settings_sources.h"
#include "settings/settings_sections.h"
#include "tests/settings/settings_manager_fixture.h"

namespace {

using namespace SVGameSettings::GameSettings;
using SVCore::Network::ForceConnectionRule;
using SVCore::Notifications::PushNotificationEntry;
using SVCore::UI::RewardAdBlockerTiming;

// The packaged default, as the settings interface component supplies it.
class Packaged : public GameSettingsManager::IDelegate {
public:
    Packaged() {
        auto info = std::make_shared<PushNotificationInfo>();
        info->timeInMilliSeconds = 5000;
        info->title = "packaged-title";
        info->message = "packaged-message";
        document->pushNotificationInfos = std::vector<std::shared_ptr<PushNotificationInfo>>{info};
        document->forceConnectionSettings = std::make_shared<ForceConnectionSettings>();
        document->forceConnectionSettings->enabled = true;
        document->forceConnectionSettings->showAfterXBoots = 1;
        document->forceConnectionSettings->showAfterXSessions = 2;
        document->forceConnectionSettings->showAfterXGames = 3;
        document->adSettings = std::make_shared<AdSettings>();
        document->adSettings->rewardAdBlockerSettings = std::make_shared<RewardAdBlockerSettings>();
        document->adSettings->rewardAdBlockerSettings->enabled = true;
        document->adSettings->rewardAdBlockerSettings->duration = 10;
        document->adSettings->rewardAdBlockerSettings->overtimeToKill = 20;
        document->adSettings->rewardAdBlockerSettings->retryInterval = 30;
        document->webImageSettings = std::make_shared<WebImageSettings>();
        document->webImageSettings->imageCacheTimeout = 7200000;
        document->links = std::make_shared<Links>();
        document->links->appstoreAndroidURL = "https://play.example.com/packaged";
        document->links->publishingLink = "https://example.com/publisher";
        document->gdpr = std::make_shared<GDPR>();
        document->gdpr->privacyPolicyLink = "https://example.com/privacy";
    }
    std::shared_ptr<GameSettings> document = std::make_shared<GameSettings>();
    std::shared_ptr<GameSettings> GetGameSettings() override { return document; }
};

// What the four sources answer at one moment, in comparable form.
struct Answers {
    std::optional<std::vector<std::pair<int64_t, std::optional<std::string>>>> reminders;  // delay, title
    std::optional<std::vector<int32_t>> rule;        // enabled, boots, sessions, games
    std::optional<std::vector<int64_t>> timing;      // enabled, duration, overtime, retry; none: no section
    bool hasAdSection = false;
    std::optional<int64_t> imageCacheTimeout;
    std::optional<std::string> storeLink;
    std::optional<std::string> publishingLink;
    std::optional<std::string> privacyPolicyLink;
    bool hasDocument = false;

    bool operator==(const Answers&) const = default;
};

void PrintTo(const Answers& a, std::ostream* os) {
    *os << "{reminders " << (a.reminders ? std::to_string(a.reminders->size()) : "none") << ", rule "
        << (a.rule ? std::to_string((*a.rule)[3]) : "none") << ", timing "
        << (a.timing ? std::to_string((*a.timing)[1]) : "none") << ", link " << a.storeLink.value_or("none")
        << ", document " << a.hasDocument << "}";
}

class SettingsSourcesTest : public SettingsTest::SettingsManagerFixture {
protected:
    void StartManager() { SettingsManagerFixture::StartManager(&m_packaged); }

    Packaged m_packaged;
};

struct Sources {
    SVCore::Notifications::LocalPushNotification::ReminderSource reminders;
    SVCore::Network::NetworkSettingsManager::RuleSource rule;
    SVCore::UI::RewardAdBlocker::TimingSource timing;
    SVCore::Utils::WebImage::CacheTimeoutSource imageCacheTimeout;
    ForceUpgradeStoreLink::DocumentSource document;

    explicit Sources(GameSettingsManager* manager)
        : reminders(SettingsSources::Reminders(manager)),
          rule(SettingsSources::ForceConnectionRule(manager)),
          timing(SettingsSources::RewardAdBlockerTiming(manager)),
          imageCacheTimeout(SettingsSources::WebImageCacheTimeout(manager)),
          document(SettingsSources::Document(manager)) {}

    Answers Ask() const {
        Answers a;
        if (auto list = reminders()) {
            a.reminders.emplace();
            for (const PushNotificationEntry& e : *list) a.reminders->emplace_back(e.timeInMilliSeconds, e.title);
        }
        if (auto r = rule()) a.rule = std::vector<int32_t>{r->enabled, r->showAfterXBoots, r->showAfterXSessions,
                                                          r->showAfterXGames};
        if (auto t = timing()) {
            a.hasAdSection = true;
            if (*t) a.timing = std::vector<int64_t>{(*t)->enabled, (*t)->duration, (*t)->overtimeToKill,
                                                    (*t)->retryInterval};
        }
        a.imageCacheTimeout = imageCacheTimeout();
        if (auto doc = document()) {
            a.hasDocument = true;
            a.storeLink = ForceUpgradeStoreLink::GetStoreLink(*doc);
            a.publishingLink = SettingsPopUpLinks::GetPublishingLink(*doc);
            a.privacyPolicyLink = SettingsPopUpLinks::GetPrivacyPolicyLink(*doc);
        }
        return a;
    }
};

TEST_F(SettingsSourcesTest, EachSourceAnswersTheDocumentOfTheMoment) {
    StartManager();
    const Sources sources(m_manager.get());  // made once, before any download

    // The packaged default; the first read sends the request.
    const Answers packaged{{{{5000, "packaged-title"}}}, {{1, 1, 2, 3}}, {{1, 10, 20, 30}}, true, 7200000,
                           "https://play.example.com/packaged", "https://example.com/publisher",
                           "https://example.com/privacy", true};
    EXPECT_EQ(sources.Ask(), packaged);
    ASSERT_TRUE(m_manager->RequestSent());
    ASSERT_TRUE(RunUntil([&] { return !m_manager->RequestSent(); }));
    ASSERT_EQ(m_manager->GetSource(), GameSettingsManager::Source::BackEnd);

    // The back end's document (tests/fixtures/backend/games-settings.json): the
    // Android sections win where there are such.
    const Answers downloaded{{{{102000, "title-PushInfo0"}, {103000, std::nullopt}}},
                             {{1, 0, 0, 17}},
                             {{0, 118000, 0, 0}},
                             true,
                             101000,
                             "appstoreAndroidURL-LinksOf",
                             "publishingLink-LinksOf",
                             "privacyPolicyLink-Consent",
                             true};
    EXPECT_EQ(sources.Ask(), downloaded);
    EXPECT_EQ(m_packaged.document->forceConnectionSettings->showAfterXGames, 3) << "the packaged tree is untouched";

    // Without the manager nothing is answered.
    m_manager.reset();
    EXPECT_EQ(sources.Ask(), Answers{});
}

TEST_F(SettingsSourcesTest, ADocumentWithoutTheSectionsAnswersNoneOfThem) {
    m_packaged.document = std::make_shared<GameSettings>();
    StartManager();
    const Answers empty{std::nullopt, std::nullopt, std::nullopt, false,
                        std::nullopt, std::nullopt, std::nullopt, std::nullopt, true};
    EXPECT_EQ(Sources(m_manager.get()).Ask(), empty);
    // An advertising section without blocker settings: the section is there, the timing is not.
    m_packaged.document->adSettings = std::make_shared<AdSettings>();
    Answers adsOnly = empty;
    adsOnly.hasAdSection = true;
    EXPECT_EQ(Sources(m_manager.get()).Ask(), adsOnly);
}

TEST_F(SettingsSourcesTest, InstallHandsTheSourcesToTheirReaders) {
    StartManager();
    SettingsSources::Install(m_manager.get());
    auto delays = [] {
        std::vector<int64_t> out;
        for (const auto& n : Platform::LocalNotifications::Scheduled()) out.push_back(n.delaySeconds);
        return out;
    };

    // Before any download: the force-upgrade pop-up opens the packaged store
    // link, the settings pop-up has the packaged links, and the packaged
    // reminder is scheduled at pause.
    auto* popUp =
        Engine::GameObject::Create("PopupForceUpgrade")->AddComponent<SVServer::UI::PopupForceUpgrade>();
    popUp->OnUpgradePressed();
    EXPECT_EQ(Platform::LinkOpener::OpenedURLs(), (std::vector<std::string>{"https://play.example.com/packaged"}));
    EXPECT_EQ(SVCore::UI::SettingsLinks::Current().privacyPolicyLink,
              std::optional<std::string>("https://example.com/privacy"));
    SVCore::Notifications::LocalPushNotification notifications;
    notifications.DoOnApplicationPause(true);
    EXPECT_EQ(delays(), (std::vector<int64_t>{5}));
    notifications.DoOnApplicationPause(false);

    // After the download: the downloaded document's reminders (the one with a title).
    ASSERT_TRUE(RunUntil([&] { return !m_manager->RequestSent(); }));
    notifications.DoOnApplicationPause(true);
    EXPECT_EQ(delays(), (std::vector<int64_t>{102}));
}

}  // namespace
