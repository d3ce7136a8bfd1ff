// The settings document on any back-end answer text: a parse never fails
// (every document keeps its ratings and consent sections), the stored form
// that the cache file keeps reads back to the same document, and the full form
// settles: the record model writes an absent section as an empty object, so
// each round through it may create one more level of absent sections with
// their defaults, until the tree's depth is reached.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "backend/model/json.h"
#include "settings/settings_sections.h"

namespace {

using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVGameSettings::GameSettings::GameSettings;

[[noreturn]] void Fail(const char* what, const std::optional<std::string>& detail = std::nullopt) {
    std::fprintf(stderr, "settings document: %s\n%s\n", what, detail ? detail->c_str() : "");
    std::abort();
}

// The compact text of a form; none when it holds a value JSON cannot write.
std::optional<std::string> Text(const JsonTable& table) { return JSON::JsonEncode(JsonValue(table)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const JsonValue decoded = JSON::JsonDecode(std::string_view(reinterpret_cast<const char*>(data), size));
    const JsonTable* table = decoded.GetTable();
    if (!table) return 0;

    GameSettings doc;
    doc.ParseResponse(*table, true);
    if (!doc.ratingsSettings || !doc.gdpr) Fail("a parsed document lost its ratings or consent section");
    GameSettings held;
    held.gameID = GameSettings::GAME_ID;
    (void)doc.IsNewer(&held);
    (void)doc.GetInterstitialGlobalCoolDown();

    const JsonTable stored = doc.GenerateStoredTable();
    GameSettings reloaded;
    reloaded.LoadStoredTable(stored);
    const std::optional<std::string> storedText = Text(stored);
    if (storedText && Text(reloaded.GenerateStoredTable()) != storedText)
        Fail("the stored form does not read back", storedText);

    // Root, upgrades, one upgrade, its cost: four levels at the most.
    constexpr int ROUNDS = 5;
    std::optional<std::string> previous = Text(doc.GenerateHashTable(false));
    JsonTable form = doc.GenerateHashTable(false);
    for (int round = 0; round < ROUNDS; ++round) {
        GameSettings copy;
        copy.ParseResponse(form, true);
        form = copy.GenerateHashTable(false);
        const std::optional<std::string> text = Text(form);
        if (!text || text == previous) return 0;
        previous = text;
    }
    Fail("the full form does not settle", previous);
}
