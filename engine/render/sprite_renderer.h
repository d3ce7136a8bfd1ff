#pragma once
// A renderer of a flat sprite in the world, tinted by its own colour (apart
// from its material's colour).

#include <string>
#include <utility>

#include "engine/color.h"
#include "engine/render/renderer.h"

namespace Engine {

class SpriteRenderer : public Renderer {
public:
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    // Resource path of the sprite; empty for none.
    const std::string& Sprite() const { return m_sprite; }
    void SetSprite(std::string path) { m_sprite = std::move(path); }

private:
    Color m_color = Color::White();
    std::string m_sprite;
};

}  // namespace Engine
