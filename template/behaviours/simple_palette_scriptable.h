#pragma once
// SimplePaletteScriptable: a palette asset. It carries no fields of its own:
// a scene or game derives its palettes from it.

class SimplePaletteScriptable {
public:
    virtual ~SimplePaletteScriptable() = default;
};
