/*
 * Works out a canvas's size in its own units and finds the outermost canvas by walking up the
 * parents.
 */
#include "engine/ui/canvas.h"

#include "engine/game_object.h"
#include "engine/transform.h"
#include "platform/device/device_info.h"

namespace Engine {

Vector2 Canvas::RectSize() const {
    if (m_size) return *m_size;
    // A zero or negative factor counts as 1, which avoids dividing by zero; at factor 2, 1080
    // pixels give 540 units.
    float scale = m_scaleFactor > 0.0f ? m_scaleFactor : 1.0f;
    return Vector2(static_cast<float>(Platform::DeviceInfo::ScreenWidth()) / scale,
                   static_cast<float>(Platform::DeviceInfo::ScreenHeight()) / scale);
}

bool Canvas::IsRootCanvas() const {
    for (Transform* t = GetTransform()->Parent(); t; t = t->Parent())
        if (t->GetGameObject()->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    // Each find replaces the one before, so the topmost remains.
    for (Transform* t = GetTransform()->Parent(); t; t = t->Parent())
        if (Canvas* c = t->GetGameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

}  // namespace Engine
