#pragma once
// A user-interface image: a sprite (by resource path) or a texture made at
// run time (a downloaded picture), tinted by its colour. The image shares
// ownership of its texture, so a picture stays alive while an image shows it.

#include <memory>
#include <string>

#include "engine/texture.h"
#include "engine/ui/graphic.h"

namespace Engine {

class Image : public Graphic {
public:
    // Resource path of the sprite; empty for none (a plain tinted rectangle).
    const std::string& Sprite() const { return m_sprite; }
    void SetSprite(std::string path) { m_sprite = std::move(path); }
    // The picture shown instead of the sprite; none for the sprite.
    const std::shared_ptr<const Texture>& GetTexture() const { return m_texture; }
    void SetTexture(std::shared_ptr<const Texture> texture) { m_texture = std::move(texture); }

private:
    std::string m_sprite;
    std::shared_ptr<const Texture> m_texture;
};

}  // namespace Engine
