/*
 * Picks a level's palette by wrapping the level index around the list.
 */
#include "template/behaviours/simple_palette_manager.h"

#include "engine/log.h"

SimplePaletteManager::Palette SimplePaletteManager::GetPaletteForLevel(int levelIndex) const {
    if (m_palettes.empty()) {
        Engine::Log::Error("SimplePaletteManager has no palettes");
        return nullptr;
    }
    const long long n = static_cast<long long>(m_palettes.size());
    // The remainder of a negative number is not positive in C++, hence the added n: with 3
    // palettes, level -1 gives (-1 + 3) % 3 = 2.
    const long long index = ((static_cast<long long>(levelIndex) % n) + n) % n;
    return m_palettes[static_cast<std::size_t>(index)];
}
