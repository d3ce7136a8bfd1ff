#pragma once
// The install-attribution service as a stand-in. GetInstance(apiKey) starts
// the service for an API key and answers it; Connect and Transaction are the
// calls the game makes on it. Each call is recorded (Calls(), read back by
// tests) and appended to the stand-ins' call log (service_call_log.h). The
// API key is a secret of the deployment: it is kept in memory for the test's
// read-back only and is never written to the log or to any record.
//
// A test may script a failure: after FailCalls(message) every Transaction
// throws std::runtime_error(message) (until FailCalls("")), as a faulty
// client library would. The stand-in is class-wide; its reset (device
// scope) forgets the calls, the key and the script. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

class AttributionService {
public:
    // The one service of the process, started for the key.
    static AttributionService& GetInstance(const std::string& apiKey);
    void Connect();
    // One purchase: product id, currency code, quantity, unit price, transaction id.
    void Transaction(const std::string& productId, const std::string& currencyCode, int32_t quantity,
                     double unitPrice, const std::string& transactionId);

    // Test scripting and read-back.
    struct Purchase {
        std::string productId;
        std::string currencyCode;
        int32_t quantity = 0;
        double unitPrice = 0.0;
        std::string transactionId;
        bool operator==(const Purchase&) const = default;
    };
    // "GetInstance", "Connect" and "Transaction", in call order.
    static std::vector<std::string> Calls();
    static std::vector<Purchase> Purchases();
    // The key of the latest GetInstance, or none.
    static std::optional<std::string> ApiKey();
    static void FailCalls(std::string message);
    static void Reset();

private:
    AttributionService() = default;
};

}  // namespace Platform
