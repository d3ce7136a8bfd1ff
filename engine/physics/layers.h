#pragma once
// Named layers (numbers 0 to 31) and layer masks (bit n = layer n).
// Names are project settings: they survive engine resets; ResetNames brings
// back the built-in table (0 "Default", 2 "Ignore Raycast", 5 "UI").

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

class LayerMask {
public:
    static constexpr int MAX_LAYERS = 32;
    static constexpr int32_t ALL_LAYERS = -1;
    static constexpr int IGNORE_RAYCAST_LAYER = 2;
    // Every layer but "Ignore Raycast": what queries hit when given no mask.
    static constexpr int32_t DEFAULT_RAYCAST_LAYERS = ~(1 << IGNORE_RAYCAST_LAYER);

    LayerMask() = default;
    constexpr LayerMask(int32_t value) : m_value(value) {}
    constexpr int32_t Value() const { return m_value; }
    constexpr operator int32_t() const { return m_value; }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < MAX_LAYERS && (static_cast<uint32_t>(m_value) >> layer) & 1u;
    }

    // The number of a named layer, or -1.
    static int NameToLayer(std::string_view name);
    // The name of a layer, or empty when it has none (or is out of range).
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int32_t GetMask(std::initializer_list<std::string_view> names);
    // Names (or, with an empty name, unnames) a layer; false when out of range.
    static bool SetLayerName(int layer, std::string name);
    static void ResetNames();

private:
    int32_t m_value = 0;
};

}  // namespace Engine
