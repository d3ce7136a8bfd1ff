#pragma once
// What a program does, after the analytics layer's install and before it
// loads the boot scene, so that the start-up sequence builds the store: the
// market module factory installed in the bootstrap (registered with the
// facade, then Initialise with the boot scene's MarketInterface), and the
// store's component types registered for scenes.

namespace SVMarket {

class StoreLayer {
public:
    // Safe to call again; a reset of the run drops what it installed.
    static void Install();
};

}  // namespace SVMarket
