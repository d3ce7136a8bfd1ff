/*
 * A plain colour value with constexpr constructors and presets, linear blending and exact
 * comparison.
 */
#pragma once
// An RGBA colour with float channels, 0 to 1 in normal use.

#include <algorithm>

namespace Engine {

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    // A default colour is opaque white, not black or clear.
    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // Channel-wise blend; t is clamped to 0..1.
    static Color Lerp(const Color& from, const Color& to, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return LerpUnclamped(from, to, t);
    }
    static Color LerpUnclamped(const Color& from, const Color& to, float t) {
        // Neither t nor the result is limited: from 0 to 1 with t 1.5 a channel reaches 1.5. Alpha
        // blends like the others, without weighting them.
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
    }

    // Compares floats exactly, so nearly equal blends differ.
    bool operator==(const Color&) const = default;
};

}  // namespace Engine
