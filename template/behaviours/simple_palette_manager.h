#pragma once
// SimplePaletteManager: the palette of each level, palettes repeating in
// order (level i takes palette i mod n; a negative level counts back from the
// end). With no palettes it answers none and logs an error.

#include <memory>
#include <vector>

#include "core/utils/mono_singleton.h"
#include "template/behaviours/simple_palette_scriptable.h"

class SimplePaletteManager : public SVCore::Utils::MonoSingleton<SimplePaletteManager> {
public:
    using Palette = std::shared_ptr<const SimplePaletteScriptable>;

    void SetPalettes(std::vector<Palette> palettes) { m_palettes = std::move(palettes); }
    virtual Palette GetPaletteForLevel(int levelIndex) const;

protected:
    void Init() override {}

private:
    std::vector<Palette> m_palettes;
};
