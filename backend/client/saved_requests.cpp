/*
 * Remembers failed requests that should survive the run and merges them with the live queue when
 * the cache file is written. KeepFailed and Forget maintain one entry per queue key, and
 * RequestsToSave reads them.
 */
#include "backend/client/saved_requests.h"

#include <optional>

#include "backend/client/saturating_math.h"
#include "backend/queue/queue_item.h"
#include "backend/queue/status_codes.h"
#include "core/utils/time_utils.h"
#include "engine/log.h"

namespace SVServer::Server {

using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

namespace {

// Gives none for an absent value and for anything but an integer, such as the text "404".
std::optional<int64_t> IntegerOf(const JsonValue* v) {
    if (!v) return std::nullopt;
    if (v->IsInt()) return v->AsInt();
    if (v->IsLong()) return v->AsLong();
    return std::nullopt;
}

}  // namespace

void SavedRequests::KeepFailed(const QueueItem& item, const JsonTable& error, const std::string& address) {
    // Removing the old entry first keeps keys unique and also clears it when the request turns out
    // too old below.
    Forget(item.cacheKey);
    const Request& request = item.request;
    // The limit is 168 hours: a request made 169 hours ago is dropped and logged with 169. A time
    // in the future gives a negative age and is kept.
    int64_t age = SaturatingSub(SVCore::Utils::TimeUtils::GetEpochTimeMills(), request.requestData.time);
    if (age > MAX_SAVED_REQUEST_AGE_MS) {
        std::optional<int64_t> code = IntegerOf(error.Find("code"));
        Engine::Log::Error("Server: saved request to " + address + " dropped: still refused " +
                           std::to_string(age / (3600 * 1000)) + " hours after it was made (last code " +
                           std::to_string(code.value_or(StatusCodes::NO_CODE_RETURNED)) + ")");
        return;
    }
    m_failed.emplace_back(item.cacheKey, request);
}

void SavedRequests::Forget(const std::string& queueKey) {
    std::erase_if(m_failed, [&](const auto& kept) { return kept.first == queueKey; });
}

std::vector<Request> SavedRequests::RequestsToSave(const RequestQueue& queue) const {
    std::vector<Request> out;
    for (const RequestQueue::ItemPtr& item : queue.Items())
        if (item->request.retryRequestFromDisk && IsActive(item->status)) out.push_back(item->request);
    for (const auto& [key, request] : m_failed) {
        // Without this test a request that failed and was queued again would be saved twice.
        const RequestQueue::ItemPtr* queued = queue.Find(key);
        if (!queued || !IsActive((*queued)->status)) out.push_back(request);
    }
    return out;
}

}  // namespace SVServer::Server
