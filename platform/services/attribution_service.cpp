/*
 * Records what the game tells an attribution service. GetInstance stores the key and hands out the
 * one object, whose Connect and Transaction write to the State shared by the whole class. Calls
 * keeps bare call names, while the call log gets the details.
 */
#include "platform/services/attribution_service.h"

#include <stdexcept>
#include <utility>

#include "platform/reset_hooks.h"
#include "platform/services/service_call_log.h"

namespace Platform {

namespace {

constexpr const char* SERVICE = "attribution";

struct State {
    std::vector<std::string> calls;
    std::vector<AttributionService::Purchase> purchases;
    std::optional<std::string> apiKey;
    // Empty means that Transaction works normally.
    std::string failure;
};

State& S() {
    static State s_state;
    return s_state;
}

void Record(const std::string& call, const std::string& logged) {
    S().calls.push_back(call);
    ServiceCallLog::Append(SERVICE, logged);
}

[[maybe_unused]] const bool s_resetRegistered =
    ResetHooks::Add(ResetHooks::Scope::Device, &AttributionService::Reset);

}  // namespace

// The key does not select an instance: a second call returns the same object, replaces the key and
// is recorded again.
AttributionService& AttributionService::GetInstance(const std::string& apiKey) {
    static AttributionService s_instance;
    S().apiKey = apiKey;
    // The key stays out of the log.
    Record("GetInstance", "GetInstance (started)");
    return s_instance;
}

void AttributionService::Connect() { Record("Connect", "Connect"); }

void AttributionService::Transaction(const std::string& productId, const std::string& currencyCode, int32_t quantity,
                                     double unitPrice, const std::string& transactionId) {
    // Throws before anything is stored, so a failed purchase appears neither in Purchases nor in
    // Calls or the log.
    if (!S().failure.empty()) throw std::runtime_error(S().failure);
    S().purchases.push_back({productId, currencyCode, quantity, unitPrice, transactionId});
    // std::to_string writes six decimals, so 0.5 is logged as 0.500000; the stored purchase keeps
    // the double unchanged.
    Record("Transaction", "Transaction " + productId + " " + currencyCode + " x" + std::to_string(quantity) + " at " +
                              std::to_string(unitPrice) + " id " + transactionId);
}

std::vector<std::string> AttributionService::Calls() { return S().calls; }

std::vector<AttributionService::Purchase> AttributionService::Purchases() { return S().purchases; }

std::optional<std::string> AttributionService::ApiKey() { return S().apiKey; }

void AttributionService::FailCalls(std::string message) { S().failure = std::move(message); }

void AttributionService::Reset() { S() = State{}; }

}  // namespace Platform
