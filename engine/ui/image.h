#pragma once
// A user-interface image: a sprite (by resource path) tinted by its colour.

#include <string>

#include "engine/ui/graphic.h"

namespace Engine {

class Image : public Graphic {
public:
    // Resource path of the sprite; empty for none (a plain tinted rectangle).
    const std::string& Sprite() const { return m_sprite; }
    void SetSprite(std::string path) { m_sprite = std::move(path); }

private:
    std::string m_sprite;
};

}  // namespace Engine
