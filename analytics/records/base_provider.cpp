/*
 * Supplies empty defaults, so a provider without interest in purchases or suspension need not
 * override them.
 */
#include "analytics/records/base_provider.h"

namespace SVAnalytics {

void BaseProvider::ProductPurchasedInternal(double, const std::string&, const std::string&, const std::string&,
                                            const std::string&) {}

void BaseProvider::AppSuspendHasBegun(bool) {}

}  // namespace SVAnalytics
