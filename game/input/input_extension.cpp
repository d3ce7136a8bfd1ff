#include "game/input/input_extension.h"

#include "engine/input.h"
#include "platform/device/device_info.h"

Engine::Vector2 InputExtension::unescaledMousePosition() {
    const float width = static_cast<float>(Platform::DeviceInfo::ScreenWidth());
    const Engine::Vector2 at = Engine::Input::PointerPosition();
    // A screen without width has no scale to offer.
    if (!(width > 0.0f)) return Engine::Vector2(0.0f);
    return at / width;
}
