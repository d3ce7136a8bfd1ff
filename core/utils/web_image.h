#pragma once
// Pictures named by a web address, for the user interface (offer and
// cross-promotion images). Every picture made is kept in a memory cache of
// weak references and in a disk cache under the temporary cache directory,
// so a picture asked for again comes from memory, or from a fresh enough file,
// before the network is asked. Requests are grouped under a caller's cancel
// key: CancelRequest(key) drops them all, so their success callbacks never
// run (the picture still fills both caches once it arrives).
//
// All state is class-wide and main-thread only; downloads and disk work run
// as routines on the shared routine host (CoroutineHelper), one step per frame.
// Results come through the callbacks: inside Request for a memory hit or a
// disk copy loaded at once, else in a later frame.
//
// Rules against bad input and stalls:
//   - only http and https addresses are fetched; any other fails at once;
//   - an answer over 16 MiB, an error status or one that does not decode as a
//     PNG or JPEG picture is a failure, and nothing is cached;
//   - a cached file that cannot be read or decoded is deleted and fetched again;
//   - at most MAX_IO_OPERATIONS_PER_FRAME disk reads and writes are in flight;
//     each holds its slot until the end of the frame it ran in and gives it
//     back however it ends (failed, or stopped with its host);
//   - a cache file's name is "CACHE" and the decimal digits of the address's
//     key, so no address can steer the path.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/utils/progress_response.h"
#include "engine/routine.h"
#include "engine/texture.h"

namespace SVCore::Utils {

class WebImage {
public:
    struct ServerImage {
        std::shared_ptr<const Engine::Texture> texture;
        // True when the texture came from the memory cache.
        bool isCached = false;
    };
    struct CacheImage {
        // Never keeps the picture alive by itself.
        std::weak_ptr<const Engine::Texture> weakReference;
        bool isCached = false;
        // When the entry was made, milliseconds since 1970 (UTC).
        int64_t timeStamp = 0;
    };

    using SuccessCallback = std::function<void(const ServerImage&)>;
    using FailedCallback = std::function<void(const std::string&)>;
    using ProgressCallback = std::function<void(const ProgressResponse&)>;
    // The settings' disk-cache time-out in milliseconds; none without a
    // document or without its web-image section.
    using CacheTimeoutSource = std::function<std::optional<int64_t>()>;

    // Least seconds for which a disk copy counts as fresh.
    static constexpr double DEFAULT_CACHE_TIMEOUT = 4320.0;
    static constexpr int32_t MAX_IO_OPERATIONS_PER_FRAME = 5;
    static constexpr const char* DEFAULT_URL_CANCEL_KEY = "default_url";
    static constexpr const char* TIMEOUT_ERROR = "timeout";
    static constexpr const char* CACHE_FILE_PREFIX = "CACHE";

    // Asks for the picture at `url`. With an empty cancel key nothing happens
    // and no callback ever runs. `requestTimeout` is in seconds of scaled
    // frame time, -1 for none; past it the failure callback gets "timeout".
    // Missing callbacks are skipped.
    static void Request(const std::string& url, SuccessCallback successCallback, FailedCallback failedCallback = nullptr,
                        ProgressCallback progressCallback = nullptr,
                        const std::string& cancelKey = DEFAULT_URL_CANCEL_KEY, double requestTimeout = -1.0);
    // Drops every request registered under `key`; their routines go on (their
    // progress and failure callbacks still run), their success callbacks do not.
    static void CancelRequest(const std::string& key);

    // The address cut at its half point (the shorter half first), each half
    // hashed to 32 bits: the first in the upper, the second in the lower bits.
    static uint64_t ImageKey(std::string_view url);
    // The disk-cache file of a key: the temporary cache directory, "/CACHE", the key in decimal.
    static std::string DiskPath(uint64_t key);
    // Seconds a disk copy stays fresh: the settings' time-out (whole seconds),
    // never less than DEFAULT_CACHE_TIMEOUT.
    static double CacheTimeoutSeconds();
    static void SetCacheTimeoutSource(CacheTimeoutSource source);

    // Read-back of the class-wide state.
    static int32_t IOOperationsInFlight() { return s_IO_OperationsCounter; }
    static bool IsRegistered(const std::string& cancelKey, uint64_t key);
    static std::optional<CacheImage> CachedImage(uint64_t key);

    // Empties the caches' memory side and the register (the run's reset).
    static void Reset();

private:
    struct Callbacks {
        SuccessCallback success;
        FailedCallback failed;
        ProgressCallback progress;
    };

    // Holds one of the disk-operation slots from construction until it is
    // released or destroyed (a routine stopped with its host gives it back).
    // A slot taken before a reset is not given back to the new run's count.
    class IOSlot {
    public:
        IOSlot();
        ~IOSlot() { Release(); }
        IOSlot(const IOSlot&) = delete;
        IOSlot& operator=(const IOSlot&) = delete;
        void Release();

    private:
        uint64_t m_generation;
        bool m_held = true;
    };

    static bool SlotsFull() { return s_IO_OperationsCounter > MAX_IO_OPERATIONS_PER_FRAME - 1; }
    static void Register(const std::string& cancelKey, uint64_t key);
    // Whether the pair was registered; the pair is dropped when it was.
    static bool Unregister(const std::string& cancelKey, uint64_t key);
    static void FinishTexture(std::shared_ptr<const Engine::Texture> texture, const SuccessCallback& success,
                              const std::string& cancelKey, uint64_t key);
    static void StartDownload(std::string url, uint64_t key, Callbacks callbacks, std::string cancelKey,
                              double requestTimeout);

    static Engine::Routine DownloadRoutine(std::string url, uint64_t key, Callbacks callbacks, std::string cancelKey,
                                           double requestTimeout);
    static Engine::Routine DiskLoadRoutine(std::string url, uint64_t key, Callbacks callbacks, std::string cancelKey,
                                           double requestTimeout);
    static Engine::Routine DiskWriteRoutine(std::string path, std::string bytes);

    static std::map<uint64_t, CacheImage> s_cachedImages;
    // Cancel key → image keys of the requests still waiting for their result.
    // Downloads cannot be aborted by a cancel (the picture still fills the
    // caches), so no download handle is kept with them.
    static std::map<std::string, std::set<uint64_t>> s_onGoingRequests;
    static int32_t s_IO_OperationsCounter;
    // Counts resets, so that a slot of an earlier run is not given back to this one.
    static uint64_t s_generation;
    static CacheTimeoutSource s_cacheTimeoutSource;
};

}  // namespace SVCore::Utils
