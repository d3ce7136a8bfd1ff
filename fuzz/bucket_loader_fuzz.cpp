// The save-bucket loader on damaged stored entries, over a real SQLite store
// in a temporary directory: whatever is stored, loading never fails, and a
// bucket that loaded values writes them back in a form that loads to the same
// keys, stable from the second save on. The first byte picks how the rest is
// stored: as the entry itself, as the key table inside a well-formed current
// form, or as the gzip stream of a current form.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/save_data/buckets/bucket_audio.h"
#include "core/save_data/save_data_codec.h"
#include "core/save_data/save_data_hooks.h"
#include "engine/log.h"
#include "platform/codec/crypto.h"
#include "platform/codec/gzip.h"
#include "platform/storage/key_value_store.h"

namespace {

using SVCore::SaveData::BucketAudio;
using SVCore::SaveData::SaveDataCodec;

[[noreturn]] void Fail(const char* what, const std::string& stored) {
    std::fprintf(stderr, "bucket loader: %s\nstored: %s\n", what, stored.c_str());
    std::abort();
}

struct Environment {
    Environment() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bucket_loader_fuzz_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        Platform::KeyValueStore::SetDefault(Platform::KeyValueStore::Open((dir / "prefs.sqlite").string()));
        SVCore::SaveData::SaveDataHooks::SetVersionSource([] { return std::string("1.0"); });
    }
    ~Environment() {
        Platform::KeyValueStore::ResetDefault();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    Engine::LogCapture log;  // keeps the damage warnings out of the fuzzer's output
};

std::string CurrentFormAround(std::string_view gzipStream) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(gzipStream.data());
    return R"({"version":"1.0", "compressed":true, "data":")" + Platform::Crypto::Base64Encode(bytes, gzipStream.size()) +
           R"("})";
}

std::string Stored(const uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0: return std::string(rest);
        case 1: {
            auto gz = Platform::Gzip::Compress(rest);
            return CurrentFormAround(std::string_view(reinterpret_cast<const char*>(gz.data()), gz.size()));
        }
        default: return CurrentFormAround(rest);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static Environment environment;
    environment.log.Clear();
    auto& store = Platform::KeyValueStore::Default();
    const std::string stored = Stored(data, size);
    store.SetString(BucketAudio::BUCKET_KEY, stored);

    BucketAudio bucket;
    bucket.LoadFromDisk();
    if (bucket.NeedsSaveToDisk()) Fail("a load marked the bucket dirty", stored);
    if (bucket.GetData().Empty()) return 0;

    // What loaded is written back and loads again with the same keys; the
    // writer's number rule (at most 15 significant digits) may round a number
    // once, after which a further save and load changes nothing.
    std::string previous;
    for (int cycle = 0; cycle < 2; ++cycle) {
        const auto& [firstKey, firstValue] = *bucket.GetData().begin();
        bucket.SetValue(std::string(firstKey), SVCore::Utils::JsonValue(firstValue));  // dirty, same bytes
        bucket.SaveToDisk();
        if (bucket.NeedsSaveToDisk()) Fail("a loaded key table is not saved", stored);
        BucketAudio reloaded;
        reloaded.LoadFromDisk();
        if (reloaded.GetData().Size() != bucket.GetData().Size()) Fail("the saved bucket loads other keys", stored);
        for (const auto& [key, value] : bucket.GetData()) {
            if (!reloaded.GetData().Contains(key)) Fail("the saved bucket loses a key", stored);
        }
        const auto text = SaveDataCodec::Encode(SVCore::Utils::JsonValue(reloaded.GetData()));
        if (!text) Fail("a reloaded key table cannot be written", stored);
        if (cycle == 1 && *text != previous) Fail("a second save and load changes the key table", stored);
        previous = *text;
        bucket.LoadFromDisk();
    }
    return 0;
}
