/*
 * Builds clips from JSON asset data, refusing an unusable sample count or frequency but defaulting
 * or limiting the channel count.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace Engine {

// Raising the frequency to at least 1 keeps Length() from dividing by zero, also for clips built
// directly.
AudioClip::AudioClip(std::string name, uint64_t samples, int32_t frequency, int32_t channels)
    : m_name(std::move(name)), m_samples(samples), m_frequency(std::max(frequency, 1)),
      m_channels(std::max(channels, 1)) {}

std::shared_ptr<AudioClip> AudioClip::FromAssetData(std::string name, const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    const auto samples = data.find("samples");
    const auto frequency = data.find("frequency");
    if (samples == data.end() || !samples->is_number_unsigned()) return nullptr;
    // The range is checked on the 64-bit value, before the narrowing to int32_t below could wrap
    // it.
    if (frequency == data.end() || !frequency->is_number_integer() || frequency->get<int64_t>() <= 0 ||
        frequency->get<int64_t>() > 1'000'000)
        return nullptr;
    int32_t channels = 1;
    // A missing or non-integer count leaves 1; 0 becomes 1 and 100 becomes 64.
    if (const auto c = data.find("channels"); c != data.end() && c->is_number_integer())
        channels = static_cast<int32_t>(std::clamp<int64_t>(c->get<int64_t>(), 1, 64));
    return std::make_shared<AudioClip>(std::move(name), samples->get<uint64_t>(),
                                       static_cast<int32_t>(frequency->get<int64_t>()), channels);
}

}  // namespace Engine
