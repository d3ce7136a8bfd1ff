#pragma once
// The store's event hub: six events without arguments, raised synchronously on
// the main thread by the store's managers. The ad manager and the no-ads
// controls listen. A raise runs the handler list as it stood when the raise
// began (see core/events/event.h); a raise without handlers does nothing.

#include "core/events/event.h"
#include "platform/reset_hooks.h"

namespace SVMarket {

class MarketEvents {
public:
    // The catalogue has been matched with the platform store's listing.
    static inline SVCore::Events::Event<> ProductsFetched;
    // A real-money purchase has completed.
    static inline SVCore::Events::Event<> ProductPurchased;
    // The inventory item catalogue arrived.
    static inline SVCore::Events::Event<> InventoryItemsFetched;
    // The player's inventory arrived from the back end.
    static inline SVCore::Events::Event<> InventoryFetched;
    // The player's bank arrived from the back end.
    static inline SVCore::Events::Event<> BankFetched;
    // Once per currency record received, and after every bank change.
    static inline SVCore::Events::Event<> CurrencyUpdated;

    static void SendProductsFetchedEvent() { ProductsFetched.Raise(); }
    static void SendProductPurchasedEvent() { ProductPurchased.Raise(); }
    static void SendInventoryItemsFetchedEvent() { InventoryItemsFetched.Raise(); }
    static void SendInventoryFetchedEvent() { InventoryFetched.Raise(); }
    static void SendBankFetchedEvent() { BankFetched.Raise(); }
    static void SendEventCurrencyUpdate() { CurrencyUpdated.Raise(); }

    // Drops every listener (each new run of the service layer).
    static void Reset() {
        ProductsFetched.Reset();
        ProductPurchased.Reset();
        InventoryItemsFetched.Reset();
        InventoryFetched.Reset();
        BankFetched.Reset();
        CurrencyUpdated.Reset();
    }
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &MarketEvents::Reset);
};

}  // namespace SVMarket
