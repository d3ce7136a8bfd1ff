/*
 * Reads and writes consent answers through the game's save data, keeping no copy of its own. Each
 * call fetches the save manager anew, so without a core, reads give the no-answer values and
 * writes return false. Store sets both values before one WriteNow, so they go out together.
 */
#include "analytics/gdpr/gdpr_answers.h"

#include "core/facade/kestrun.h"
#include "core/save_data/buckets/bucket_gdpr.h"
#include "core/save_data/save_data_manager.h"
#include "engine/log.h"
#include "platform/storage/key_value_store.h"

namespace SVGDPR {

namespace {
using Bucket = SVCore::SaveData::BucketGDPR;

SVCore::SaveData::SaveDataManager* Save() {
    auto* core = SVCore::Kestrun::Core();
    return core ? core->GetSaveDataManager() : nullptr;
}
}  // namespace

std::optional<bool> GDPRAnswers::Agreed(std::string_view consentID) {
    auto* save = Save();
    if (!save) return std::nullopt;
    // Read as an int: -1 tells that no answer was ever stored.
    const int32_t stored = save->GetInt(Bucket::AGREED, consentID, -1);
    if (stored == -1) return std::nullopt;
    // A stored 1 gives true and a stored 0 false; a missing entry has already returned none.
    return stored == 1;
}

int64_t GDPRAnswers::TimeAgreed(std::string_view consentID) {
    auto* save = Save();
    return save ? save->GetLong(Bucket::TIME_AGREED, consentID, 0) : 0;
}

bool GDPRAnswers::Store(std::string_view consentID, bool agreed, int64_t time) {
    auto* save = Save();
    if (!save) return false;
    save->SetBool(Bucket::AGREED, consentID, agreed);
    save->SetLong(Bucket::TIME_AGREED, consentID, time);
    return WriteNow();
}

bool GDPRAnswers::WriteNow() {
    auto* save = Save();
    if (!save) return false;
    // The bucket is saved before the flush, or the flush would miss the new answer.
    if (SVCore::SaveData::BucketBase* bucket = save->GetBucketForStorageKey(Bucket::BUCKET_KEY)) bucket->SaveToDisk();
    if (Platform::KeyValueStore::Default().Flush()) return true;
    Engine::Log::Warning("Consent answer: the key-value store could not be flushed; the answer waits for the next flush");
    return false;
}

}  // namespace SVGDPR
