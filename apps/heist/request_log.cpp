/*
 * Counts what happens to the back-end requests and prints one line per request name. The queue's
 * callbacks each build the name from method and path, find or create its entry through At and
 * update it, so items with the same name share one entry. NoteWaiting adds what is left in the
 * queue and has to run before Print. No lock is taken, so calls must not overlap.
 */
#include "apps/heist/request_log.h"

#include <string_view>

#include "backend/http/http_request.h"
#include "backend/http/http_response.h"
#include "backend/queue/queue_item.h"
#include "backend/queue/queue_status.h"

namespace Heist {

using SVServer::Server::QueueItem;
using SVServer::Server::QueueStatus;

namespace {

// Counts the characters kept from the text; the "..." of a cut text comes on top.
constexpr std::size_t MAX_TEXT = 100;

// A text from the network made safe for a terminal: printable ASCII only, cut short.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Tested before appending, so a text of exactly 100 characters stays whole, while one of
        // 101 becomes its first 100 plus "...", 103 in all.
        if (out.size() >= MAX_TEXT) {
            out += "...";
            break;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        out += (u >= 0x20 && u < 0x7f) ? c : '?';
    }
    return out;
}

// "POST users", "GET users/<id>/consent": the request's own path, never its query.
std::string RequestName(const QueueItem& item) {
    // Absent or empty parts add no slash. Method GET, endpoint users, object 42 and action consent
    // give "GET users/42/consent". The cleaned and shortened text is also the map key.
    const auto& r = item.request;
    std::string name = r.method + " " + r.endpoint.value_or("");
    if (r.uriObject && !r.uriObject->empty()) name += "/" + *r.uriObject;
    if (r.action && !r.action->empty()) name += "/" + *r.action;
    return Printable(name);
}

// Built by appends: `" " + std::to_string(n)` trips a false -Wrestrict of g++ 12 in Release builds.
std::string Times(int count) {
    if (count == 1) return " once";
    std::string text(" ");
    text += std::to_string(count);
    text += " times";
    return text;
}

}  // namespace

// The map sorts by name, so m_order keeps the order first seen; a name is added there only when
// its entry is new. The returned reference stays valid as more entries are added, since std::map
// does not move its elements.
RequestLog::Entry& RequestLog::At(const QueueItem& item) {
    const std::string name = RequestName(item);
    auto [it, added] = m_entries.try_emplace(name);
    if (added) m_order.push_back(name);
    return it->second;
}

void RequestLog::OnRequestSent(const QueueItem& item) { ++At(item).sent; }

void RequestLog::OnAnswerReceived(const QueueItem& item, const HTTP::Request& http) {
    Entry& entry = At(item);
    // A missing response and a response with status 0 both count as no answer; the reason text
    // tells them apart.
    const long status = http.response() ? http.response()->status() : 0;
    ++entry.answers[status];
    if (status == 0) entry.noAnswerReason = http.response() ? Printable(http.response()->message()) : "no response";
}

void RequestLog::OnRequestFailed(const QueueItem& item, const SVCore::Utils::JsonTable& error) {
    Entry& entry = At(item);
    // The code may be held as an int or a long. If it is missing or of another type, the failure
    // is counted under 0.
    int64_t code = 0;
    if (const auto* value = error.Find("code")) {
        if (value->IsInt())
            code = value->AsInt();
        else if (value->IsLong())
            code = value->AsLong();
    }
    ++entry.failures[code];
    const auto* status = error.Find("status");
    // Overwritten even when the new failure has no text, so an older failure's text is never shown
    // for the last one.
    entry.failureText = status && status->IsString() ? Printable(status->AsString()) : std::string();
}

void RequestLog::OnRequestFinished(const QueueItem& item) { ++At(item).finished; }

// Items that are neither in progress nor waiting are passed over. An item no callback has reported
// gets its entry here and prints as "never sent".
void RequestLog::NoteWaiting(const SVServer::Server::RequestQueue& queue) {
    for (const auto& item : queue.Items()) {
        if (item->status == QueueStatus::IN_PROGRESS)
            ++At(*item).waitingForAnswer;
        else if (SVServer::Server::IsWaiting(item->status))
            ++At(*item).waitingToSend;
    }
}

void RequestLog::Print(std::FILE* out) const {
    if (m_order.empty()) {
        std::fprintf(out, "requests: none\n");
        return;
    }
    for (const std::string& name : m_order) {
        // At adds to both containers together, so each name in the order list has an entry.
        const Entry& e = m_entries.at(name);
        std::string line = "request " + name + ": ";
        line += e.sent > 0 ? "sent" + Times(e.sent) : std::string("never sent");
        // Statuses come in rising order, so missing answers are first: "sent 2 times, no answer
        // once (timeout), answered 200 once".
        for (const auto& [status, count] : e.answers) {
            if (status == 0)
                line += ", no answer" + Times(count) + " (" + e.noAnswerReason + ")";
            else
                line += ", answered " + std::to_string(status) + Times(count);
        }
        for (const auto& [code, count] : e.failures) line += ", failed with code " + std::to_string(code) + Times(count);
        if (!e.failures.empty() && !e.failureText.empty()) line += " (" + e.failureText + ")";
        if (e.finished > 0) line += ", finished" + Times(e.finished);
        if (e.waitingForAnswer > 0) line += ", still waiting for its answer at quit";
        if (e.waitingToSend > 0) line += ", still waiting to be sent at quit";
        std::fprintf(out, "%s\n", line.c_str());
    }
}

}  // namespace Heist
