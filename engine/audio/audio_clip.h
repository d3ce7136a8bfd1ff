#pragma once
// A sound asset as the headless engine keeps it: its name and the sample
// data's shape, from which its length follows. Asset data is a JSON object
// {"samples": n, "frequency": hz, "channels": c}.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Engine {

class AudioClip {
public:
    AudioClip(std::string name, uint64_t samples, int32_t frequency, int32_t channels = 1);

    // None when the data lacks a positive frequency or a sample count.
    static std::shared_ptr<AudioClip> FromAssetData(std::string name, const nlohmann::json& data);

    const std::string& Name() const { return m_name; }
    uint64_t Samples() const { return m_samples; }
    int32_t Frequency() const { return m_frequency; }
    int32_t Channels() const { return m_channels; }
    // Seconds: samples per channel over the frequency.
    double Length() const { return static_cast<double>(m_samples) / static_cast<double>(m_frequency); }

private:
    std::string m_name;
    uint64_t m_samples;
    int32_t m_frequency;
    int32_t m_channels;
};

}  // namespace Engine
