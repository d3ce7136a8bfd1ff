#pragma once
// Helpers on user-interface texts.

#include "engine/ui/text.h"

namespace SVLocalisation::Localisation {

class TextExtensions {
public:
    // Sets the text colour's alpha to the smaller of `alpha` and 1, keeping
    // red, green and blue (no lower bound is applied).
    static void SetTextAlpha(Engine::Text& text, float alpha) {
        Engine::Color color = text.GetColor();
        color.a = alpha < 1.0f ? alpha : 1.0f;
        text.SetColor(color);
    }
};

}  // namespace SVLocalisation::Localisation
