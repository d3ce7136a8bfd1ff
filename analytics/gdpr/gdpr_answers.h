#pragma once
// The player's consent answers in the "GDPR" save bucket: per consent id (the
// policy version, or "device_constent") "agreed_" (a bool) and "time_agreed_"
// (device time in ms). Every write goes to storage at once: the bucket is
// written and the key-value store flushed, so a run killed right after an
// answer (without pause or quit) keeps it. Without save data nothing is held
// and writes are dropped. Main thread only.

#include <cstdint>
#include <optional>
#include <string_view>

namespace SVGDPR {

class GDPRAnswers {
public:
    // The stored answer, or none when none was ever stored.
    static std::optional<bool> Agreed(std::string_view consentID);
    // The stored answer's time, 0 when none is stored.
    static int64_t TimeAgreed(std::string_view consentID);
    // Stores both values and writes them to storage at once; false when the
    // flush failed (the values stay pending for the next flush).
    static bool Store(std::string_view consentID, bool agreed, int64_t time);
    // Writes the "GDPR" bucket and flushes the key-value store.
    static bool WriteNow();
};

}  // namespace SVGDPR
