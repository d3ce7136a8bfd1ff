#pragma once
// AnalyticDebugProvider ("Debug"): a provider for development that writes
// each call it receives as a line of an on-screen overlay text, newest last,
// keeping the latest MAX_LINES. The router does not register it; a debug
// build or a test adds it with RegisterProvider.

#include <cstddef>
#include <deque>
#include <string>

#include "analytics/providers/provider.h"
#include "engine/ref.h"
#include "engine/ui/text.h"

namespace SVAnalytics {

class AnalyticDebugProvider : public Provider {
public:
    static constexpr const char* PROVIDER_NAME = "Debug";
    static constexpr std::size_t MAX_LINES = 40;

    // `overlay`: the text the lines go to; a destroyed one reads as none and
    // the lines are then only kept.
    explicit AnalyticDebugProvider(Engine::Ref<Engine::Text> overlay);

    void StartSession() override;
    void FlushSession() override;
    void SendProgressionEvent(int32_t levelNumber, int32_t stageNumber, ProgressPhase progressPhase,
                              ProgressState progressState, int32_t score) override;

    const std::deque<std::string>& Lines() const { return m_lines; }

protected:
    void LogAdEventInternal(const std::string& eventName) override;
    void LogEventInternal(const std::string& eventName, const Parameters* parameters) override;
    void LogErrorEventInternal(const std::string& eventName, const std::string& errorDescription) override;
    void StartTimedEventInternal(const std::string& eventName, const Parameters* parameters) override;
    void StopTimedEventInternal(const std::string& eventName) override;
    void ProductPurchasedInternal(double price, const std::string& currencyCode, const std::string& productCode,
                                  const std::string& transactionID, const std::string& receipt) override;

private:
    void Write(std::string line);

    // The overlay text; reads as none once the engine destroyed it.
    Engine::Ref<Engine::Text> m_overlay;
    std::deque<std::string> m_lines;
};

}  // namespace SVAnalytics
