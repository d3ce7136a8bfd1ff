#pragma once
// Fixture of the analytics tests: the service fixture (real key-value store
// and data root in a temporary directory, fresh class-wide state) with a
// settings manager registered with the facade whose current document the
// test edits in place, and a provider that records what the router hands it.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analytics/providers/provider.h"
#include "core/facade/kestrun.h"
#include "core/json/json_serializer.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_manager.h"
#include "settings/sections/analytics/analytics_sampling_settings.h"
#include "settings/sections/analytics/analytics_sampling_settings_list.h"
#include "tests/support/service_fixture.h"

namespace AnalyticsTest {

// Records each call as a line ("LogEvent x {\"a\":1}", "FlushSession", ...).
// The lines outlive the provider (the router owns it).
class RecordingProvider : public SVAnalytics::Provider {
public:
    using Lines = std::shared_ptr<std::vector<std::string>>;
    RecordingProvider(std::string name, Lines lines) : Provider(std::move(name)), m_lines(std::move(lines)) {}

    void StartSession() override { m_lines->push_back("StartSession"); }
    void FlushSession() override { m_lines->push_back("FlushSession"); }
    void SendProgressionEvent(int32_t level, int32_t stage, ProgressPhase, ProgressState, int32_t score) override {
        m_lines->push_back("Progression " + std::to_string(level) + " " + std::to_string(stage) + " " +
                           std::to_string(score));
    }
    void SetUserId(const std::optional<std::string>& userId) override {
        Provider::SetUserId(userId);
        m_lines->push_back("SetUserId " + userId.value_or("(none)"));
    }

protected:
    void LogAdEventInternal(const std::string& name) override { m_lines->push_back("AdEvent " + name); }
    void LogEventInternal(const std::string& name, const Parameters* parameters) override {
        std::string line = "LogEvent " + name;
        if (parameters)
            line += " " + SVCore::Utils::JsonSerializer::JsonEncode(SVCore::Utils::JsonValue(*parameters)).value_or("?");
        m_lines->push_back(line);
    }
    void LogErrorEventInternal(const std::string& name, const std::string&) override {
        m_lines->push_back("ErrorEvent " + name);
    }
    void StartTimedEventInternal(const std::string& name, const Parameters*) override {
        m_lines->push_back("StartTimedEvent " + name);
    }
    void StopTimedEventInternal(const std::string& name) override { m_lines->push_back("StopTimedEvent " + name); }
    void ProductPurchasedInternal(double, const std::string&, const std::string& productCode, const std::string&,
                                  const std::string&) override {
        m_lines->push_back("ProductPurchased " + productCode);
    }

private:
    Lines m_lines;
};

// Throws from every call, as a faulty outside client might.
class ThrowingProvider : public SVAnalytics::Provider {
public:
    ThrowingProvider() : Provider("Thrower") {}
    void FlushSession() override { throw std::runtime_error("flush failed"); }
    void SetUserId(const std::optional<std::string>&) override { throw std::runtime_error("user failed"); }

protected:
    void LogEventInternal(const std::string&, const Parameters*) override { throw std::runtime_error("event failed"); }
    void ProductPurchasedInternal(double, const std::string&, const std::string&, const std::string&,
                                  const std::string&) override {
        throw std::runtime_error("purchase failed");
    }
};

// A sampling rule; none leaves that part out.
inline std::shared_ptr<SVGameSettings::GameSettings::AnalyticsSamplingSettings::List> Rule(
    bool isWhiteList, std::optional<std::vector<std::string>> providers,
    std::optional<std::vector<std::string>> events) {
    auto rule = std::make_shared<SVGameSettings::GameSettings::AnalyticsSamplingSettings::List>();
    rule->isWhiteList = isWhiteList;
    rule->providers = std::move(providers);
    rule->events = std::move(events);
    return rule;
}

class AnalyticsServiceTest : public TestSupport::ServiceTest {
protected:
    using GameSettings = SVGameSettings::GameSettings::GameSettings;
    using Sampling = SVGameSettings::GameSettings::AnalyticsSamplingSettings;

    struct Packaged : SVGameSettings::GameSettings::GameSettingsManager::IDelegate {
        std::shared_ptr<GameSettings> document = std::make_shared<GameSettings>();
        std::shared_ptr<GameSettings> GetGameSettings() override { return document; }
    };

    void SetUp() override {
        ServiceTest::SetUp();
        m_settings = std::make_unique<SVGameSettings::GameSettings::GameSettingsManager>();
        m_settings->Initialise(&m_packaged);
        SVCore::Kestrun::InitialiseGameSettingsKestrun(m_settings.get());
    }
    void TearDown() override {
        m_settings.reset();
        ServiceTest::TearDown();
    }

    // The current document (edited in place by the tests).
    GameSettings& Document() { return *m_packaged.document; }

    // The document's sampling section with these rules.
    void SetRules(std::vector<std::shared_ptr<Sampling::List>> rules) {
        auto section = std::make_shared<Sampling>();
        section->samplingLists = std::move(rules);
        Document().analitycsSamplingSettings = std::move(section);
    }

    Packaged m_packaged;
    std::unique_ptr<SVGameSettings::GameSettings::GameSettingsManager> m_settings;
};

}  // namespace AnalyticsTest
