#pragma once
// BaseProvider: the base of the schema-record providers, the services the
// schema-record manager (AnalyticsManager) hands every record to. A provider
// takes a record's table when it is given one (BaseSchema::GetDataDictionary
// stamps the take-time keys); it may keep the table, never the record, which
// its senders may go on filling.
//
// The manager calls providers on the main thread and catches whatever one of
// them throws, so a failing provider never stops the next one.

#include <string>

#include "core/analytics/base_schema.h"

namespace SVAnalytics {

class BaseProvider {
public:
    virtual ~BaseProvider() = default;

    virtual void StartSession() = 0;
    // Sends whatever the provider holds.
    virtual void FlushSession() = 0;
    virtual void LogEventInternal(BaseSchema& baseSchema) = 0;
    // A completed real-money purchase; the base does nothing.
    virtual void ProductPurchasedInternal(double price, const std::string& currencyCode,
                                          const std::string& productCode, const std::string& transactionID,
                                          const std::string& receipt);
    // First of every pause (true), resume (false) and of the quit (true); the base does nothing.
    virtual void AppSuspendHasBegun(bool suspend);

    void LogEvent(BaseSchema& baseSchema) { LogEventInternal(baseSchema); }
    void ProductPurchased(double price, const std::string& currencyCode, const std::string& productCode,
                          const std::string& transactionID, const std::string& receipt) {
        ProductPurchasedInternal(price, currencyCode, productCode, transactionID, receipt);
    }
};

}  // namespace SVAnalytics
