#pragma once
// Scales the canvas on its object to the screen: a constant factor, or the
// factor that fits a reference resolution, blending between matching the
// screen's width (0) and its height (1) on a logarithmic scale.

#include "engine/component.h"
#include "engine/math.h"

namespace Engine {

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode GetScaleMode() const { return m_mode; }
    void SetScaleMode(ScaleMode mode) { m_mode = mode; }
    const Vector2& ReferenceResolution() const { return m_referenceResolution; }
    void SetReferenceResolution(const Vector2& resolution) { m_referenceResolution = resolution; }
    float MatchWidthOrHeight() const { return m_match; }
    void SetMatchWidthOrHeight(float match) { m_match = match; }
    float ConstantScaleFactor() const { return m_constantScale; }
    void SetConstantScaleFactor(float factor) { m_constantScale = factor; }

    // The factor for the current screen.
    float ComputeScaleFactor() const;
    // Gives the canvas on this object the current factor.
    void Apply();

protected:
    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }

private:
    ScaleMode m_mode = ScaleMode::ScaleWithScreenSize;
    Vector2 m_referenceResolution{1080.0f, 1920.0f};
    float m_match = 0.0f;
    float m_constantScale = 1.0f;
};

}  // namespace Engine
