#pragma once
// What a program does, after the analytics layer's install and before it
// loads the boot scene, so that the start-up sequence builds the ads module:
// the ads module factory installed in the bootstrap (it adds the AdsManager
// component to the "AdsManager" object and initialises it with the boot
// scene's AdsInterface), and the ads layer's component types registered for
// scenes. Safe to call again; a reset of the run drops what it installed.

namespace SVAds {

class AdsLayer {
public:
    static void Install();
};

}  // namespace SVAds
