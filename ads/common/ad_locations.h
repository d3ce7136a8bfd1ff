#pragma once
// The ad locations the game passes to the ad facade. Other offers take theirs
// from their settings sections. The interstitial rules look a location up in
// the settings' list of interstitial locations; the mediation service
// receives it as its placement name.

struct AdLocations {
    static constexpr const char* TASER = "taser";
    static constexpr const char* LEVEL_FAIL = "level_failed";
    static constexpr const char* LEVEL_COMPLETE = "level_complete";
    static constexpr const char* TASER_BUTTON = "taser_button";
    static constexpr const char* BRIBE = "bribe";
};
