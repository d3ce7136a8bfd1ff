// The consent resource of the loopback back end: PUT gdpr/consent keeps the
// player's answer, and every users answer about a player with consents
// carries them as its "gdpr_consent_record" helper.
//
// The upload is checked as a real back end would check it: "consent_list"
// holds exactly one element {"consent_id": a text, "status": "consented" or
// "refused", "device_time": an integer} and nothing else. A broken upload is
// answered 400 "Bad request: <the problems>" and keeps nothing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_value.h"
#include "tests/support/loopback/loopback_backend.h"

namespace TestSupport {

namespace {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

// Used as the object_type of the helper record that AddConsentRecord builds.
constexpr const char* RECORD_TYPE = "gdpr_consent_record";

// The problems of one uploaded element; empty for a sound one.
std::vector<std::string> ElementProblems(const JsonValue& element) {
    // Returns at once because the member checks below need a table; from there on problems are
    // collected, so one answer can name several.
    if (!element.IsTable()) return {"the consent element is not an object"};
    std::vector<std::string> problems;
    const JsonTable& table = element.AsTable();
    const JsonValue* id = table.Find("consent_id");
    // An empty consent_id is refused like a missing one, since KeepPlayerConsent uses the id to
    // tell consents apart.
    if (!id || !id->IsString() || id->AsString().View().empty()) problems.push_back("consent_id is not a text");
    const JsonValue* status = table.Find("status");
    if (!status || !status->IsString() || (status->AsString().View() != "consented" && status->AsString().View() != "refused"))
        problems.push_back("status is neither consented nor refused");
    const JsonValue* time = table.Find("device_time");
    // An integer may be held in 32 or 64 bits, so both kinds pass; a double does not, even with a
    // whole value.
    if (!time || !(time->IsInt() || time->IsLong())) problems.push_back("device_time is not an integer");
    // Catches extra members. An element with a sound id, status "maybe", device_time 5 and a
    // member "x" gives two problems: the bad status and the unknown member.
    for (const auto& member : table) {
        const std::string_view key = member.first.View();
        if (key != "consent_id" && key != "status" && key != "device_time")
            problems.push_back("unknown member " + std::string(key));
    }
    return problems;
}

// The path is judged before the method, so a PUT to another path under gdpr gets 404, and a GET of
// the right path gets 405. Nothing is stored until the whole upload has passed its checks.
BackendAnswer Consent(const BackendRequest& request, LoopbackBackend& backend) {
    if (request.path != "/gdpr/consent") return BackendAnswer::Error(404, "Not found");
    if (request.method != "PUT") return BackendAnswer::Error(405, "Method not allowed");
    std::vector<std::string> problems;
    const JsonValue data = request.RequestData();
    // Each lookup falls back to null when the level above is missing or not a table, so all such
    // bodies end in the one "not a list" problem.
    const JsonValue* args = data.IsTable() ? data.AsTable().Find("args") : nullptr;
    const JsonValue* list = args && args->IsTable() ? args->AsTable().Find("consent_list") : nullptr;
    if (!list || !list->IsList()) {
        problems.push_back("consent_list is not a list");
    } else if (list->AsList().size() != 1) {
        problems.push_back("consent_list holds " + std::to_string(list->AsList().size()) + " elements, not one");
    } else {
        problems = ElementProblems(list->AsList().front());
    }
    if (!problems.empty()) {
        std::string text = "Bad request:";
        for (const std::string& p : problems) text += " " + p + ";";
        // Drops the semicolon after the last problem; two problems a and b read "Bad request: a;
        // b".
        text.pop_back();
        return BackendAnswer::Error(400, std::move(text));
    }
    // An empty problem list means the last branch above ran, so list is non-null and holds exactly
    // one table here.
    if (!backend.KeepPlayerConsent(request.playerId, list->AsList().front().AsTable()))
        return BackendAnswer::Error(404, "Player not found");
    BackendAnswer answer;
    // A successful upload returns no records, but the three members are still present as empty
    // containers.
    answer.resources.Set("hits", JsonTable{});
    answer.resources.Set("order", JsonList{});
    answer.resources.Set("helper_objects", JsonTable{});
    return answer;
}

[[maybe_unused]] const LoopbackResource s_gdpr("gdpr", &Consent);

}  // namespace

// Replaces the player's whole consent list. With nullopt, AddConsentRecord adds no record for the
// player; with an empty list it adds one whose consents are empty. Returns false for an unknown
// player.
bool LoopbackBackend::SetPlayerConsents(std::string_view id, std::optional<JsonList> consents) {
    std::lock_guard lock(m_mutex);
    auto it = m_players.find(id);
    if (it == m_players.end()) return false;
    it->second.consents = std::move(consents);
    return true;
}

// Merges one element into the player's list by consent_id and returns false for an unknown player.
// It checks nothing about the element itself; Consent does that before calling.
bool LoopbackBackend::KeepPlayerConsent(std::string_view id, JsonTable element) {
    std::lock_guard lock(m_mutex);
    auto it = m_players.find(id);
    if (it == m_players.end()) return false;
    // Makes an empty list when the player has none, else puts back a copy of the present one. The
    // copy is complete before emplace destroys the old list, and the result is a plain reference
    // to work on.
    JsonList& consents = it->second.consents.emplace(it->second.consents.value_or(JsonList{}));
    const JsonValue* consentId = element.Find("consent_id");
    // A repeated consent_id overwrites the held element in place: with A and B held, a new A
    // leaves the order A, B. An id not yet held goes to the end.
    for (JsonValue& held : consents) {
        const JsonValue* heldId = held.IsTable() ? held.AsTable().Find("consent_id") : nullptr;
        if (heldId && consentId && *heldId == *consentId) {
            held = std::move(element);
            return true;
        }
    }
    consents.push_back(std::move(element));
    return true;
}

// Takes no lock itself, although the two methods above change a player's consents under m_mutex.
// The record id is derived from the player id, so adding it again to the same answer sets the same
// entry.
void LoopbackBackend::AddConsentRecord(BackendAnswer& answer, const BackendPlayer& player, int64_t now) {
    if (!player.consents) return;
    const std::string recordId = "consents-" + player.id;
    JsonTable record{{"object_id", recordId},
                     {"object_type", RECORD_TYPE},
                     {"created_on", now},
                     {"updated_on", now},
                     {"deleted_on", int64_t{0}},
                     {"consents", *player.consents}};
    JsonValue& helpers = answer.resources["helper_objects"];
    // Helpers already in the answer are kept; only a value that is not a table is replaced by an
    // empty one.
    if (!helpers.IsTable()) helpers = JsonTable{};
    helpers.AsTable().Set(recordId, std::move(record));
}

}  // namespace TestSupport
