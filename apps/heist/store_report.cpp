/*
 * Prints two store lines: the first from the market and its managers, the second setting this
 * run's completed purchases beside the platform store's transactions. Without a market or product
 * manager a single "store: none" replaces both.
 */
#include "apps/heist/store_report.h"

#include <cstdio>

#include "core/facade/kestrun.h"
#include "platform/services/purchase_service.h"
#include "store/economy/market_manager.h"
#include "store/economy/product_manager.h"
#include "store/events/currencies.h"
#include "store/ledger/mutation_history_manager.h"

namespace Heist {

void PrintStore() {
    auto* access = SVCore::Kestrun::Market();
    // The cast gives null for a missing manager or one of another class. The product manager is
    // checked along with it because both lines read from it.
    auto* market = access ? dynamic_cast<SVMarket::MarketManager*>(access->GetMarketManager()) : nullptr;
    if (!market || !market->GetProductManager()) {
        std::printf("store: none\n");
        return;
    }
    int confirmed = 0, unconfirmed = 0, pending = 0;
    // A transaction adds to at most one counter, and one in any other state is not counted. Two
    // Confirmed and one Purchased give "2 confirmed, 1 unconfirmed, 0 pending".
    for (const auto& t : Platform::PurchaseService::Transactions()) {
        if (t.state == Platform::PurchaseService::TransactionState::Confirmed) ++confirmed;
        if (t.state == Platform::PurchaseService::TransactionState::Purchased) ++unconfirmed;
        if (t.state == Platform::PurchaseService::TransactionState::Pending) ++pending;
    }
    std::printf("store: %zu products in the catalogue, %d coin, %zu ledger entries pending, no-ads %s\n",
                market->GetProductManager()->GetProducts().size(),
                market->GetBalanceForCurrency(SVMarket::Currencies::CURRENCY_COINS),
                market->GetMutationHistoryManager()->PendingMutations().size(),
                market->HasPurchasedNoAds() ? "owned" : "not owned");
    // The first count covers this run only, so it need not equal the confirmed transactions.
    std::printf("purchases: %d completed in this run; platform store: %d confirmed, %d unconfirmed, %d pending (%s)\n",
                market->GetProductManager()->GetPurchasesCompleted(), confirmed, unconfirmed, pending,
                Platform::PurchaseService::StatePath().c_str());
}

}  // namespace Heist
