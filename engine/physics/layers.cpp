/*
 * Keeps one shared table of layer names and turns names into layer numbers or mask bits. The table
 * is filled with the built-in names on first use.
 */
#include "engine/physics/layers.h"

#include <array>

namespace Engine {

namespace {

std::array<std::string, LayerMask::MAX_LAYERS> BuiltinNames() {
    std::array<std::string, LayerMask::MAX_LAYERS> names{};
    names[0] = "Default";
    names[LayerMask::IGNORE_RAYCAST_LAYER] = "Ignore Raycast";
    names[5] = "UI";
    return names;
}

std::array<std::string, LayerMask::MAX_LAYERS>& Names() {
    static std::array<std::string, LayerMask::MAX_LAYERS> s_names = BuiltinNames();
    return s_names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold an empty text, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    auto& names = Names();
    for (int i = 0; i < MAX_LAYERS; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= MAX_LAYERS) return {};
    return Names()[static_cast<size_t>(layer)];
}

int32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        int layer = NameToLayer(n);
        // The shift is unsigned because layer 31 lands on the sign bit; a mask with that layer
        // comes back as a negative number.
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int32_t>(mask);
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= MAX_LAYERS) return false;
    Names()[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

void LayerMask::ResetNames() { Names() = BuiltinNames(); }

}  // namespace Engine
