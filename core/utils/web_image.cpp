/*
 * Answers a picture request from the memory cache, then from a fresh disk file, then from the
 * network. Request() makes that choice and starts a disk or download routine for the last two;
 * both routines hand a decoded picture to FinishTexture(), which runs the success callback and
 * fills the memory cache. The register of cancel keys links them: a routine enters its pair at its
 * start, and success is reported only if the pair is still there at the end. Disk routines also
 * share a slot counter that limits how many run at once.
 */
#include "core/utils/web_image.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/utils/coroutine_helper.h"
#include "core/utils/web_download.h"
#include "engine/log.h"
#include "engine/texture_decoder.h"
#include "engine/time.h"
#include "platform/clock.h"
#include "platform/codec/crypto.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "platform/reset_hooks.h"

namespace SVCore::Utils {

std::map<uint64_t, WebImage::CacheImage> WebImage::s_cachedImages;
std::map<std::string, std::set<uint64_t>> WebImage::s_onGoingRequests;
int32_t WebImage::s_IO_OperationsCounter = 0;
uint64_t WebImage::s_generation = 0;
WebImage::CacheTimeoutSource WebImage::s_cacheTimeoutSource;

namespace {

// The memory cache and the register belong to one run; the disk files stay.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, [] { WebImage::Reset(); });

// A stable 32-bit hash of text: the first four bytes of its MD5 digest.
uint32_t StringHash(std::string_view text) {
    const Platform::Crypto::Bytes digest = Platform::Crypto::Md5(text);
    // The first digest byte becomes the highest, so bytes 1, 2, 3, 4 give 0x01020304 on every
    // machine.
    return (uint32_t{digest[0]} << 24) | (uint32_t{digest[1]} << 16) | (uint32_t{digest[2]} << 8) | uint32_t{digest[3]};
}

}  // namespace

WebImage::IOSlot::IOSlot() : m_generation(s_generation) { ++s_IO_OperationsCounter; }

// Calling it again does nothing, as m_held is already false. After a reset the counter starts
// again from 0; taking off a slot of the earlier run would make it -1 and let six operations
// through instead of five.
void WebImage::IOSlot::Release() {
    if (!m_held) return;
    m_held = false;
    if (m_generation == s_generation) --s_IO_OperationsCounter;
}

void WebImage::Reset() {
    s_cachedImages.clear();
    s_onGoingRequests.clear();
    s_IO_OperationsCounter = 0;
    // Goes together with zeroing the counter: slots still held by older routines now carry another
    // generation and leave the new count alone.
    ++s_generation;
    s_cacheTimeoutSource = nullptr;
}

// A length of 25 gives 12.5, cut to 12, so the halves have 12 and 13 characters. The key also
// names the disk file, so changing the cut or the hash makes the files already stored unreachable.
uint64_t WebImage::ImageKey(std::string_view url) {
    const std::size_t half =
        std::min(url.size(), static_cast<std::size_t>(static_cast<float>(url.size()) * 0.5f));
    return (uint64_t{StringHash(url.substr(0, half))} << 32) | uint64_t{StringHash(url.substr(half))};
}

std::string WebImage::DiskPath(uint64_t key) {
    return Platform::DataRoot::TemporaryCachePath() + "/" + CACHE_FILE_PREFIX + std::to_string(key);
}

void WebImage::SetCacheTimeoutSource(CacheTimeoutSource source) { s_cacheTimeoutSource = std::move(source); }

double WebImage::CacheTimeoutSeconds() {
    const std::optional<int64_t> millis = s_cacheTimeoutSource ? s_cacheTimeoutSource() : std::nullopt;
    if (!millis) return DEFAULT_CACHE_TIMEOUT;
    // Integer division drops the part of a second: 5000999 ms gives 5000 s, while 60000 ms gives
    // 60 s and is raised to 4320.
    return std::max(DEFAULT_CACHE_TIMEOUT, static_cast<double>(*millis / 1000));
}

bool WebImage::IsRegistered(const std::string& cancelKey, uint64_t key) {
    auto it = s_onGoingRequests.find(cancelKey);
    return it != s_onGoingRequests.end() && it->second.count(key) != 0;
}

std::optional<WebImage::CacheImage> WebImage::CachedImage(uint64_t key) {
    auto it = s_cachedImages.find(key);
    if (it == s_cachedImages.end()) return std::nullopt;
    return it->second;
}

void WebImage::Register(const std::string& cancelKey, uint64_t key) { s_onGoingRequests[cancelKey].insert(key); }

bool WebImage::Unregister(const std::string& cancelKey, uint64_t key) {
    auto it = s_onGoingRequests.find(cancelKey);
    if (it == s_onGoingRequests.end() || it->second.erase(key) == 0) return false;
    // An emptied set is removed too, so that cancel keys no longer in use do not pile up in the
    // map.
    if (it->second.empty()) s_onGoingRequests.erase(it);
    return true;
}

void WebImage::CancelRequest(const std::string& key) { s_onGoingRequests.erase(key); }

void WebImage::Request(const std::string& url, SuccessCallback successCallback, FailedCallback failedCallback,
                       ProgressCallback progressCallback, const std::string& cancelKey, double requestTimeout) {
    const uint64_t key = ImageKey(url);
    if (cancelKey.empty()) return;
    if (!WebDownload::IsWebAddress(url)) {
        if (failedCallback) failedCallback("unsupported URL scheme");
        return;
    }

    if (auto it = s_cachedImages.find(key); it != s_cachedImages.end()) {
        // The entry may outlive its picture. When nobody holds the texture any more, lock() gives
        // null and the request goes on to the disk copy.
        if (std::shared_ptr<const Engine::Texture> texture = it->second.weakReference.lock()) {
            if (progressCallback) progressCallback(ProgressResponse{1.0f, true});
            if (successCallback) successCallback(ServerImage{std::move(texture), true});
            return;
        }
    }

    Callbacks callbacks{std::move(successCallback), std::move(failedCallback), std::move(progressCallback)};
    const std::string path = DiskPath(key);
    if (const std::optional<int64_t> written = Platform::FileSystem::LastWriteTimeMillis(path)) {
        const double ageSeconds = static_cast<double>(Platform::Clock::NowMillis() - *written) / 1000.0;
        // With the default time-out, a file written 4000 s ago is loaded and one written 4400 s
        // ago is downloaded again.
        if (ageSeconds < CacheTimeoutSeconds()) {
            CoroutineHelper* host = CoroutineHelper::Instance();
            if (!host) return;  // the application is quitting
            host->Run(DiskLoadRoutine(url, key, std::move(callbacks), cancelKey, requestTimeout));
            return;
        }
    }
    StartDownload(url, key, std::move(callbacks), cancelKey, requestTimeout);
}

void WebImage::StartDownload(std::string url, uint64_t key, Callbacks callbacks, std::string cancelKey,
                             double requestTimeout) {
    CoroutineHelper* host = CoroutineHelper::Instance();
    if (!host) return;  // the application is quitting
    host->Run(DownloadRoutine(std::move(url), key, std::move(callbacks), std::move(cancelKey), requestTimeout));
}

void WebImage::FinishTexture(std::shared_ptr<const Engine::Texture> texture, const SuccessCallback& success,
                             const std::string& cancelKey, uint64_t key) {
    CacheImage entry{texture, false, Platform::Clock::NowMillis()};
    // Unregister doubles as the cancel check: after CancelRequest the pair is gone, so the
    // callback is skipped while the picture is still cached below. Exceptions from the callback
    // are caught so that they cannot stop the caching or the disk write that follows.
    if (Unregister(cancelKey, key) && success) {
        try {
            success(ServerImage{texture, false});
        } catch (const std::exception& e) {
            Engine::Log::Warning(std::string("Web image: success callback failed: ") + e.what());
        } catch (...) {
            Engine::Log::Warning("Web image: success callback failed");
        }
    }
    // Looked up only after the callback, which may itself have changed the map. An entry whose
    // texture is still in use is kept, so later requests go on sharing that one; only an expired
    // entry is replaced.
    auto it = s_cachedImages.find(key);
    if (it == s_cachedImages.end())
        s_cachedImages.emplace(key, std::move(entry));
    else if (it->second.weakReference.expired())
        it->second = std::move(entry);
}

Engine::Routine WebImage::DownloadRoutine(std::string url, uint64_t key, Callbacks callbacks, std::string cancelKey,
                                          double requestTimeout) {
    WebDownload download(url);
    Register(cancelKey, key);
    double elapsed = 0.0;
    for (;;) {
        co_await Engine::NextFrame();
        elapsed += Engine::Time::DeltaTime();
        // Dispatching before the state is read lets a transfer that has finished be noticed in
        // this same frame.
        WebDownload::DispatchFinished();
        if (callbacks.progress) callbacks.progress(ProgressResponse{download.Progress(), download.IsDone()});
        // Tested before IsDone(), because a failed download is done as well but has no texture.
        if (!download.Error().empty()) {
            Unregister(cancelKey, key);
            if (callbacks.failed) callbacks.failed(download.Error());
            co_return;
        }
        if (download.IsDone()) {
            FinishTexture(download.Texture(), callbacks.success, cancelKey, key);
            // Stores the bytes as received rather than the decoded picture, so a later disk load
            // decodes them in the same way.
            Engine::Routine write = DiskWriteRoutine(DiskPath(key), download.TakeBytes());
            co_await std::move(write);
            Unregister(cancelKey, key);
            co_return;
        }
        // Comes after the checks for an answer, so one that arrives in the frame in which the time
        // runs out still counts. Returning destroys the download, which cancels the transfer.
        if (requestTimeout != -1.0 && elapsed > requestTimeout) {
            Unregister(cancelKey, key);
            if (callbacks.failed) callbacks.failed(TIMEOUT_ERROR);
            co_return;
        }
    }
}

Engine::Routine WebImage::DiskLoadRoutine(std::string url, uint64_t key, Callbacks callbacks, std::string cancelKey,
                                          double requestTimeout) {
    // Registered before waiting for a slot, so that a cancel while it waits holds.
    Register(cancelKey, key);
    while (SlotsFull()) co_await Engine::EndOfFrame();
    // Nothing suspends between the last SlotsFull() test and this line, so no other routine on the
    // main thread can take the slot in between.
    IOSlot slot;
    const std::string path = DiskPath(key);
    const std::optional<Platform::FileSystem::Bytes> bytes = Platform::FileSystem::ReadFile(path);
    Engine::TextureDecoder::Result decoded =
        bytes ? Engine::TextureDecoder::Decode(*bytes) : Engine::TextureDecoder::Result{std::nullopt, "unreadable file"};
    if (decoded.texture) {
        FinishTexture(std::make_shared<const Engine::Texture>(std::move(*decoded.texture)), callbacks.success, cancelKey,
                      key);
    } else {
        // A damaged copy is dropped and the picture fetched again; the request
        // keeps its registration (a cancel before this point still holds).
        Engine::Log::Warning("Web image: cache file " + path + " does not decode (" + decoded.error +
                             "); fetching it again");
        Platform::FileSystem::Remove(path);
        // The download routine registers the pair again, which would undo a cancel made while this
        // one waited for its slot. The state is therefore read first, and a cancelled pair is
        // taken out again after the start.
        const bool wasRegistered = IsRegistered(cancelKey, key);
        StartDownload(url, key, callbacks, cancelKey, requestTimeout);
        if (!wasRegistered) Unregister(cancelKey, key);
    }
    // Keeps the slot held until the frame ends; without this wait it would be free at once and the
    // limit would not bound the work of one frame.
    co_await Engine::EndOfFrame();
}

// Takes path and bytes by value, since the coroutine must own them across its waits. A failed
// write is only logged: the picture has already been delivered.
Engine::Routine WebImage::DiskWriteRoutine(std::string path, std::string bytes) {
    while (SlotsFull()) co_await Engine::EndOfFrame();
    IOSlot slot;
    if (!Platform::FileSystem::WriteFileAtomic(path, bytes))
        Engine::Log::Warning("Web image: could not write cache file " + path);
    co_await Engine::EndOfFrame();
}

}  // namespace SVCore::Utils
