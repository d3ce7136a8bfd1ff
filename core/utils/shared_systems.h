/*
 * Ties an enum numbered from zero to a table of names in the same order, so a system's value is
 * also its index and a name lookup is one bounds-checked array read. An entry that is added,
 * removed or moved has to change at the same position in both lists, and a changed count also has
 * to be entered in the assertion at the end.
 */
#pragma once
// The framework's list of systems, used by the debug hooks as their log
// categories.

#include <array>
#include <cstdint>
#include <string_view>

namespace SVCore::Utils {

class SharedSystems {
public:
    // Values follow on without gaps, so an entry inserted in the middle renumbers all those after
    // it.
    enum class Systems : int32_t {
        SERVER = 0,
        OS_MESSAGES,
        HTTP_REQUEST,
        HTTP_RESPONSE,
        SERVER_OBJECT,
        SERVER_CACHE,
        ANALYTICS,
        UA_ANALYTICS,
        AUDIO,
        SCREEN_MANAGER,
        POPUP_MANAGER,
        DRAG_AND_DROP,
        QUEST,
        UIIMAGE_PICKER,
        CAMERA_FEED,
        CORE,
        WEB_IMAGE,
        FACEBOOK_HELPER,
        MARKET,
        ADS,
        GDPR,
        TEXT_MANAGER,
        UPGRADES_SERVER,
        APPS_FLYER,
        DEBUG_UTILS,
        MENU_MEDIATOR,
        NOTIFICATIONS,
        SAVE_DATA,
        EVERYPLAY,
        CROSS_PROMOTION,
        GAME_SETTINGS,
        MUTATION_HISTORY,
        SPECIAL_OFFER,
        XPSYSTEM,
        ECONOMY,
        THEME_MANAGER,
        NETWORK_MANAGER,
        SUBSCRIPTIONS,
        PLAYER,
        HAPTICS,
        FORCE_AB_TEST,
        CLIENT_AB,
        TUNING_SERVICE,
        ATTRIBUTION,
        RATING,
        MAX_SYSTEMS  // the count of the others
    };

    // Sized by MAX_SYSTEMS: a name too many does not compile, but a missing one leaves an empty
    // last slot and a swapped pair goes unnoticed. AUDIO is 8, so NAMES[8] must be "AUDIO".
    static constexpr std::array<std::string_view, static_cast<std::size_t>(Systems::MAX_SYSTEMS)> NAMES = {
        "SERVER",          "OS_MESSAGES",   "HTTP_REQUEST",   "HTTP_RESPONSE",   "SERVER_OBJECT",
        "SERVER_CACHE",    "ANALYTICS",     "UA_ANALYTICS",   "AUDIO",           "SCREEN_MANAGER",
        "POPUP_MANAGER",   "DRAG_AND_DROP", "QUEST",          "UIIMAGE_PICKER",  "CAMERA_FEED",
        "CORE",            "WEB_IMAGE",     "FACEBOOK_HELPER", "MARKET",         "ADS",
        "GDPR",            "TEXT_MANAGER",  "UPGRADES_SERVER", "APPS_FLYER",     "DEBUG_UTILS",
        "MENU_MEDIATOR",   "NOTIFICATIONS", "SAVE_DATA",      "EVERYPLAY",       "CROSS_PROMOTION",
        "GAME_SETTINGS",   "MUTATION_HISTORY", "SPECIAL_OFFER", "XPSYSTEM",       "ECONOMY",
        "THEME_MANAGER",   "NETWORK_MANAGER", "SUBSCRIPTIONS", "PLAYER",          "HAPTICS",
        "FORCE_AB_TEST",   "CLIENT_AB",     "TUNING_SERVICE", "ATTRIBUTION",     "RATING"};

    // The member's name; empty for a value outside the list.
    static constexpr std::string_view Name(Systems s) {
        // A negative value becomes a huge unsigned one, so the single comparison below rejects
        // both ends. MAX_SYSTEMS itself, 45, also gives the empty name.
        const auto i = static_cast<std::size_t>(s);
        return i < NAMES.size() ? NAMES[i] : std::string_view();
    }
};

static_assert(static_cast<int32_t>(SharedSystems::Systems::MAX_SYSTEMS) == 45);

}  // namespace SVCore::Utils
