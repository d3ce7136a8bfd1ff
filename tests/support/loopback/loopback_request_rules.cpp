/*
 * Walks one request through the back end's rules and gathers each breach as a sentence, so one
 * call can report several. Check first settles whether the method is served and the body usable,
 * since the later member rules mean little without these. It then goes through the identity
 * members, the signed request_data, and last the members that depend on the kind of request.
 * Checker reads the request's payload and appends to the same list that Check returns. An empty
 * list means no rule was broken, and no state is kept between calls.
 */
#include "tests/support/loopback/loopback_request_rules.h"

#include <algorithm>
#include <cctype>

#include "tests/support/loopback/loopback_backend.h"
#include "tests/support/loopback/loopback_json.h"

namespace TestSupport {

using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

namespace {

bool IsQueryForm(const BackendRequest& r) { return r.method == "GET" || r.method == "HEAD"; }

// A query member is always text; a body member must have the JSON type itself.
bool IsIntegerText(std::string_view text) {
    // The start skips one leading minus. A bare "-" then has i = 1 and size 1 and is rejected, as
    // is the empty text, while "-12" passes and "+12" fails on its plus sign.
    std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
    return i < text.size() && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(),
                                          [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string Lower(std::string text) {
    // The cast is needed because tolower, like isdigit above, has undefined behaviour for a
    // negative char, which a byte beyond ASCII can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Holds references only, so the request and the list must outlive it. A breach does not stop the
// run: the caller goes on, and the sentences keep the order of the checks.
class Checker {
public:
    Checker(const BackendRequest& r, std::vector<std::string>& out) : m_r(r), m_out(out) {}

    // Gives a pointer into the payload, or null for a member that is absent or of another type.
    // With `required` false an absent member passes silently, but a present one must still be a
    // text.
    const SVCore::Utils::JsonString* Text(const char* name, bool required = true) {
        const JsonValue* v = m_r.payload.Find(name);
        if (!v) {
            if (required) Fail(std::string("missing ") + name);
            return nullptr;
        }
        if (!v->IsString()) {
            Fail(std::string(name) + " is not a text");
            return nullptr;
        }
        return &v->AsString();
    }
    void TextEquals(const char* name, const std::string& expected) {
        // Text has already reported an absent or wrongly typed member, so a null here adds no
        // second sentence.
        if (const auto* s = Text(name))
            if (*s != expected) Fail(std::string(name) + " is \"" + *s + "\", expected \"" + expected + "\"");
    }
    void NonEmptyText(const char* name) {
        if (const auto* s = Text(name))
            if (s->empty()) Fail(std::string(name) + " is empty");
    }
    void Integer(const char* name) {
        const JsonValue* v = m_r.payload.Find(name);
        if (!v) return Fail(std::string("missing ") + name);
        // In a GET the text "3600" passes by its digits; in a body the member must be the number
        // 3600, and the text "3600" fails.
        bool ok = IsQueryForm(m_r) ? (v->IsString() && IsIntegerText(v->AsString())) : (v->IsInt() || v->IsLong());
        if (!ok) Fail(std::string(name) + " is not an integer");
    }
    void Absent(const char* name, const char* why) {
        if (m_r.payload.Contains(name)) Fail(std::string(name) + " must not be sent " + why);
    }
    void Fail(std::string why) { m_out.push_back(std::move(why)); }

private:
    const BackendRequest& m_r;
    std::vector<std::string>& m_out;
};

// The arguments every request service writes first: "limit" always, the
// others only when set, each with its own type.
void CheckCommonArguments(const JsonTable& args, std::vector<std::string>& out) {
    // Dereferences its argument, so the callers test for null first.
    auto integer = [](const JsonValue* v) { return v->IsInt() || v->IsLong(); };
    const JsonValue* limit = args.Find("limit");
    if (!limit)
        out.push_back("request_data args lack the common \"limit\"");
    else if (!integer(limit))
        out.push_back("request_data args \"limit\" is not an integer");
    for (const char* name : {"hits_size", "order_size"})
        if (const JsonValue* v = args.Find(name); v && !integer(v))
            out.push_back(std::string("request_data args \"") + name + "\" is not an integer");
    for (const char* name : {"sort_by", "query_text", "filter_by"})
        if (const JsonValue* v = args.Find(name); v && !v->IsString())
            out.push_back(std::string("request_data args \"") + name + "\" is not a text");
}

}  // namespace

bool LoopbackRequestRules::IsPlayerCreation(const BackendRequest& r) {
    // Both spellings of the collection count, but "/users/7" does not.
    return r.method == "POST" && (r.path == "/users" || r.path == "/users/");
}

bool LoopbackRequestRules::IsSocialAuthentication(const BackendRequest& r) {
    return r.method == "POST" && r.path == "/users/facebook-authenticate";
}

std::vector<std::string> LoopbackRequestRules::Check(const BackendRequest& r, const Context& context) {
    std::vector<std::string> out;
    Checker check(r, out);
    bool creation = IsPlayerCreation(r);

    if (r.method != "GET" && r.method != "HEAD" && r.method != "POST" && r.method != "PUT") {
        check.Fail("method " + r.method + " is not one the back end serves");
        return out;
    }
    if (IsQueryForm(r)) {
        if (!r.body.empty()) check.Fail("a " + r.method + " carries no body");
        // A HEAD probe of a body request carries only the player id in its address.
        if (r.method == "HEAD" && !r.Query("request_data")) return out;
    } else {
        auto type = r.Header("Content-Type");
        // Without a semicolon find gives npos and substr keeps the whole value. "Application/JSON
        // ; charset=utf-8" is cut and lowered to "application/json " and loses its last space in
        // the loop below, so it passes.
        std::string media = type ? Lower(type->substr(0, type->find(';'))) : std::string();
        while (!media.empty() && media.back() == ' ') media.pop_back();
        if (media != "application/json")
            check.Fail("the body's content type is \"" + type.value_or("") + "\", expected application/json");
        // Stops here, because without an object the required members would be reported as missing
        // too. A content type breach noted just before stays in the list.
        if (!r.bodyIsObject) {
            check.Fail("the body is not a JSON object");
            return out;
        }
    }

    check.NonEmptyText("install_id");
    check.TextEquals("game_id", GAME_ID);
    check.TextEquals("game_edition_id", EDITION_ID);
    if (context.editionVersion)
        check.TextEquals("game_edition_version", *context.editionVersion);
    else
        check.NonEmptyText("game_edition_version");
    // May be empty, unlike the members checked with NonEmptyText.
    check.Text("auth_resource_variant");
    check.Integer("utc_offset");

    // The signed part.
    if (check.Text("request_data")) {
        std::optional<JsonValue> data = LoopbackJson::Parse(r.requestDataText);
        // The client writes every character beyond ASCII as an escape and signs the ASCII bytes.
        bool ascii = std::all_of(r.requestDataText.begin(), r.requestDataText.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii) check.Fail("request_data is not pure ASCII");
        if (!data || !data->IsTable()) {
            check.Fail("request_data is not a JSON object");
        } else {
            const JsonTable& t = data->AsTable();
            const JsonValue* args = t.Find("args");
            const JsonValue* time = t.Find("time");
            const JsonValue* uri = t.Find("uri");
            if (!args || !args->IsTable()) check.Fail("request_data has no \"args\" object");
            if (!time || !(time->IsInt() || time->IsLong())) {
                check.Fail("request_data has no integer \"time\"");
            } else {
                // The number may be held in either width, so it is widened to 64 bits before the
                // comparisons.
                int64_t ms = time->IsLong() ? time->AsLong() : time->AsInt();
                if (ms <= 0) check.Fail("request_data time is not a time");
                // By default the bound is now plus 86,400,000 ms, and a time exactly on it passes.
                // The caller must fill in nowMillis: its default of 0 would put any present-day
                // time in the future.
                if (ms > context.nowMillis + context.maxAheadMillis) check.Fail("request_data time lies in the future");
            }
            std::string expected = context.baseUri;
            // The address as sent (escapes included), without its query.
            std::string path = r.target.substr(0, r.target.find('?'));
            // The base address already ends with a slash, so the path's own is dropped: the target
            // "/users/7?a=1" adds "users/7".
            if (!path.empty() && path.front() == '/') path.erase(path.begin());
            expected += path;
            if (!uri || !uri->IsString())
                check.Fail("request_data has no \"uri\"");
            else if (uri->AsString() != expected)
                check.Fail("request_data uri is \"" + uri->AsString() + "\", expected \"" + expected + "\"");
            // An "args" that is absent or not an object was reported above, so this rule and the
            // next skip it.
            if (creation && args && args->IsTable() && args->AsTable().Size() != 0)
                check.Fail("player creation carries no arguments");
            if (!creation && args && args->IsTable()) CheckCommonArguments(args->AsTable(), out);
        }
    }

    // Creation returns at the end of this block, since the rules after it demand the very members
    // that must be absent here.
    if (creation) {
        check.Absent("auth_player_id", "before a player exists");
        check.Absent("request_data_hash", "before a player exists");
        if (r.Query("auth_player_id")) check.Fail("auth_player_id must not be in the address before a player exists");
        check.NonEmptyText("locale");
        check.Text("vendor_id");
        if (const JsonValue* groups = r.payload.Find("client_ab_groups")) {
            // An empty object passes. However many values are not texts, the member is reported
            // once.
            bool ok = groups->IsTable();
            if (ok)
                for (const auto& [test, group] : groups->AsTable()) ok = ok && group.IsString();
            if (!ok) check.Fail("client_ab_groups is not an object of group letters");
        }
        return out;
    }

    check.NonEmptyText("auth_player_id");
    check.Text("request_data_hash");
    if (IsSocialAuthentication(r)) {
        // The account's members travel beside the signed part.
        check.NonEmptyText("facebook_id");
        check.NonEmptyText("facebook_auth_code");
        check.Text("facebook_business_token");
        check.NonEmptyText("locale");
    }
    // rfind with start 0 is a prefix test: "/users/7" matches, "/x/users/7" does not.
    if (r.method == "PUT" && r.path.rfind("/users/", 0) == 0) {
        // `args` and `acquisition` point into this value, so it must stay alive while they are
        // used. A failed parse falls back to a default value, which the IsTable test guards.
        JsonValue data = LoopbackJson::Parse(r.requestDataText).value_or(JsonValue());
        const JsonValue* args = data.IsTable() ? data.AsTable().Find("args") : nullptr;
        const JsonValue* acquisition = args && args->IsTable() ? args->AsTable().Find("acquisition") : nullptr;
        if (acquisition) {
            bool ok = acquisition->IsTable();
            if (ok)
                for (const auto& [name, value] : acquisition->AsTable()) ok = ok && (value.IsString() || value.IsNone());
            if (!ok) check.Fail("acquisition is not an object of texts");
        }
    }
    if (!IsQueryForm(r)) {
        // Body requests name the player in two places, which must agree; a GET or HEAD has its
        // members in the address anyway.
        auto inAddress = r.Query("auth_player_id");
        if (!inAddress)
            check.Fail("a body request names its player in the address (?auth_player_id=)");
        else if (*inAddress != r.playerId)
            check.Fail("auth_player_id of the address and the body differ");
    }
    return out;
}

}  // namespace TestSupport
