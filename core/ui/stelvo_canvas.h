#pragma once
// Keeps a canvas's rectangle clear of the screen's notches and system bars:
// it stretches the rectangle and insets its bottom and top by the screen's
// safe area (left and right insets are not applied).

#include <string>

#include "engine/ref.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace SVCore::UI {

class StelvoCanvas : public Engine::Component {
public:
    void UpdateSafeArea();

    void SetCanvas(Engine::Canvas* canvas) { m_canvas = canvas; }
    void SetBackgroundImage(Engine::Image* image) { m_backgroundImage = image; }
    void SetBackgroundSprite(std::string sprite) { m_bgSprite = std::move(sprite); }
    void SetUseTopSafeArea(bool value) { m_useTopSafeArea = value; }
    void SetUseBottomSafeArea(bool value) { m_useBottomSafeArea = value; }

protected:
    void Start() override;
    // A pop-up or screen added under (or taken from) the canvas's object.
    void OnTransformChildrenChanged() override { UpdateSafeArea(); }

private:
    Engine::Ref<Engine::Canvas> m_canvas;
    Engine::Ref<Engine::Image> m_backgroundImage;
    std::string m_bgSprite;  // empty: none
    bool m_useTopSafeArea = true;
    bool m_useBottomSafeArea = true;
    Engine::Ref<Engine::RectTransform> m_rect;
};

}  // namespace SVCore::UI
