#pragma once
// A material's drawing state, headless: a name, named colour properties and
// named float properties. The main colour is the colour property "_Color"
// (white in a new material). Materials are shared: renderers, render settings
// and game code hold them through std::shared_ptr, and a material lives as
// long as one of them does.
//
// JSON form (a scene field, or a packaged data asset named by its path):
//   {"name": "Cone", "color": [r, g, b, a],
//    "colors": {"_EmissionColor": [r, g, b, a]}, "floats": {"_Glossiness": 0.5}}

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/color.h"

namespace Engine {

class Material {
public:
    static constexpr const char* MAIN_COLOR = "_Color";

    Material();
    explicit Material(std::string name);

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    // The main colour ("_Color").
    Color GetColor() const { return GetColor(MAIN_COLOR); }
    void SetColor(const Color& color) { SetColor(MAIN_COLOR, color); }

    bool HasColor(std::string_view property) const;
    // Clear (0, 0, 0, 0) when the material has no such property.
    Color GetColor(std::string_view property) const;
    // Adds the property when the material has none of that name.
    void SetColor(std::string_view property, const Color& color);
    bool HasFloat(std::string_view property) const;
    // 0 when the material has no such property.
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);

    const std::vector<std::pair<std::string, Color>>& Colors() const { return m_colors; }
    const std::vector<std::pair<std::string, float>>& Floats() const { return m_floats; }

    // Sets every colour and float property that both `start` and `end` have
    // to their blend by t (clamped to 0..1); other properties keep their
    // values. `start` or `end` may be this material itself. Allocates only
    // for a property this material does not have yet.
    void Lerp(const Material& start, const Material& end, float t);

    // A material from its JSON form, or from the packaged data asset when
    // `value` is a text (its resource path). Throws std::runtime_error on a
    // malformed form; a missing asset answers none (and logs an error).
    static std::shared_ptr<Material> FromJson(const nlohmann::json& value);
    // A colour in the JSON form above ([r, g, b] or [r, g, b, a]); throws
    // std::runtime_error naming `what` when it is not one.
    static Color ColorFromJson(const nlohmann::json& value, const std::string& what);

private:
    std::string m_name;
    std::vector<std::pair<std::string, Color>> m_colors;
    std::vector<std::pair<std::string, float>> m_floats;
};

}  // namespace Engine
