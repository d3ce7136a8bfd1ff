/*
 * Keeps a label's string and font size as plain stored values, while colour and the raycast flag
 * come from the Graphic base.
 */
#pragma once
// A user-interface text label.

#include <string>

#include "engine/ui/graphic.h"

namespace Engine {

class Text : public Graphic {
public:
    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = size; }

private:
    std::string m_text;
    int m_fontSize = 14;
};

}  // namespace Engine
