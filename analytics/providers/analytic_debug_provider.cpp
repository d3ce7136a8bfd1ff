/*
 * Formats provider calls as text lines and passes them all to Write, which keeps a bounded queue
 * and redraws the overlay from it. The queue is the real record; the overlay is only a view that
 * may be absent.
 */
#include "analytics/providers/analytic_debug_provider.h"

#include <optional>
#include <utility>

#include "core/json/json_serializer.h"

namespace SVAnalytics {

namespace {

// The separating space belongs to the result, so a call without parameters, or with ones that
// cannot be encoded, leaves no trailing space.
std::string ParametersText(const Provider::Parameters* parameters) {
    if (!parameters) return "";
    const std::optional<std::string> text = SVCore::Utils::JsonSerializer::JsonEncode(SVCore::Utils::JsonValue(*parameters));
    return text ? " " + *text : "";
}

}  // namespace

AnalyticDebugProvider::AnalyticDebugProvider(Engine::Ref<Engine::Text> overlay)
    : Provider(PROVIDER_NAME), m_overlay(std::move(overlay)) {}

void AnalyticDebugProvider::Write(std::string line) {
    m_lines.push_back(std::move(line));
    while (m_lines.size() > MAX_LINES) m_lines.pop_front();
    Engine::Text* overlay = m_overlay.Get();
    if (!overlay) return;
    std::string text;
    // The text is rebuilt whole because dropped lines must vanish from the screen too.
    for (const auto& l : m_lines) text += l + "\n";
    overlay->SetText(std::move(text));
}

void AnalyticDebugProvider::StartSession() { Write("StartSession"); }

void AnalyticDebugProvider::FlushSession() { Write("FlushSession"); }

void AnalyticDebugProvider::SendProgressionEvent(int32_t levelNumber, int32_t stageNumber, ProgressPhase progressPhase,
                                                 ProgressState progressState, int32_t score) {
    // Phase and state appear as their numeric enum values, so renumbering either enum changes what
    // a line means.
    Write("Progression level " + std::to_string(levelNumber) + " stage " + std::to_string(stageNumber) + " phase " +
          std::to_string(static_cast<int32_t>(progressPhase)) + " state " +
          std::to_string(static_cast<int32_t>(progressState)) + " score " + std::to_string(score));
}

void AnalyticDebugProvider::LogAdEventInternal(const std::string& eventName) { Write("AdEvent " + eventName); }

void AnalyticDebugProvider::LogEventInternal(const std::string& eventName, const Parameters* parameters) {
    Write("Event " + eventName + ParametersText(parameters));
}

void AnalyticDebugProvider::LogErrorEventInternal(const std::string& eventName, const std::string& errorDescription) {
    Write("ErrorEvent " + eventName + " " + errorDescription);
}

void AnalyticDebugProvider::StartTimedEventInternal(const std::string& eventName, const Parameters* parameters) {
    Write("StartTimedEvent " + eventName + ParametersText(parameters));
}

void AnalyticDebugProvider::StopTimedEventInternal(const std::string& eventName) {
    Write("StopTimedEvent " + eventName);
}

void AnalyticDebugProvider::ProductPurchasedInternal(double price, const std::string& currencyCode,
                                                     const std::string& productCode, const std::string& transactionID,
                                                     const std::string& receipt) {
    (void)receipt;  // a receipt is the buyer's proof of purchase: kept off the screen
    // std::to_string prints six decimals, so a price of 4.99 reads 4.990000.
    Write("ProductPurchased " + productCode + " " + std::to_string(price) + " " + currencyCode + " " + transactionID);
}

}  // namespace SVAnalytics
