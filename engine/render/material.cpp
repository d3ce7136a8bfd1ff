/*
 * Keeps a material's colours and floats as name-value lists searched linearly by exact name, and
 * builds materials from JSON. Setters overwrite a match in place or append, so a name appears once
 * per list and entries stay in the order they were first set. FromJson leads both input forms to
 * the same setters: a string is loaded as a document and parsed by a recursive call, an object is
 * read directly. Lerp uses the same lookups and setters to blend two materials into this one.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <stdexcept>

#include "engine/math.h"
#include "engine/resources.h"

namespace Engine {

namespace {

using json = nlohmann::json;

// Gives end() when no entry has the name, so callers compare before dereferencing. An append may
// reallocate the list and invalidate the iterator.
template <class V>
auto FindProperty(std::vector<std::pair<std::string, V>>& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [name](const auto& p) { return p.first == name; });
}
template <class V>
auto FindProperty(const std::vector<std::pair<std::string, V>>& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [name](const auto& p) { return p.first == name; });
}

}  // namespace

Color Material::ColorFromJson(const json& c, const std::string& what) {
    if (!c.is_array() || (c.size() != 3 && c.size() != 4)) throw std::runtime_error(what + " must be [r, g, b, a]");
    return {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c.size() == 4 ? c[3].get<float>() : 1.0f};
}

Material::Material() : Material(std::string()) {}

// White is stored as a real entry, so HasColor(MAIN_COLOR) holds from the start and a JSON form
// without colours yields white.
Material::Material(std::string name) : m_name(std::move(name)) { m_colors.emplace_back(MAIN_COLOR, Color::White()); }

bool Material::HasColor(std::string_view property) const { return FindProperty(m_colors, property) != m_colors.end(); }

Color Material::GetColor(std::string_view property) const {
    auto it = FindProperty(m_colors, property);
    return it != m_colors.end() ? it->second : Color::Clear();
}

void Material::SetColor(std::string_view property, const Color& color) {
    auto it = FindProperty(m_colors, property);
    if (it != m_colors.end()) it->second = color;
    else m_colors.emplace_back(std::string(property), color);
}

bool Material::HasFloat(std::string_view property) const { return FindProperty(m_floats, property) != m_floats.end(); }

float Material::GetFloat(std::string_view property) const {
    auto it = FindProperty(m_floats, property);
    return it != m_floats.end() ? it->second : 0.0f;
}

void Material::SetFloat(std::string_view property, float value) {
    auto it = FindProperty(m_floats, property);
    if (it != m_floats.end()) it->second = value;
    else m_floats.emplace_back(std::string(property), value);
}

void Material::Lerp(const Material& start, const Material& end, float t) {
    t = Math::Clamp01(t);
    // By index: when `start` or `end` is this material, setting a property it
    // already has changes a value in place and never moves the list.
    for (size_t i = 0; i < start.m_colors.size(); ++i) {
        const auto& [name, from] = start.m_colors[i];
        auto to = FindProperty(end.m_colors, name);
        // The blend is computed before SetColor writes, so from and to->second are read intact
        // even when they refer to this material's own list. A property found only in start is
        // skipped.
        if (to != end.m_colors.end()) SetColor(name, Color::Lerp(from, to->second, t));
    }
    for (size_t i = 0; i < start.m_floats.size(); ++i) {
        const auto& [name, from] = start.m_floats[i];
        auto to = FindProperty(end.m_floats, name);
        // With start 2, end 6 and t 0.25 this stores 3; a t of 1.5 was clamped to 1 above and
        // stores 6.
        if (to != end.m_floats.end()) SetFloat(name, Math::Lerp(from, to->second, t));
    }
}

std::shared_ptr<Material> Material::FromJson(const json& value) {
    if (value.is_string()) {
        const std::string path = value.get<std::string>();
        auto document = Resources::LoadJson(path);
        if (!document) return nullptr;
        auto material = FromJson(*document);
        // A name inside the document wins; the asset's name only fills in an empty one.
        if (material->Name().empty()) material->SetName(Resources::AssetName(path));
        return material;
    }
    if (!value.is_object()) throw std::runtime_error("a material must be a resource path or {name, color, colors, floats}");
    auto material = std::make_shared<Material>(value.value("name", std::string()));
    // Applied before "colors", so a "_Color" entry there overrides this value.
    if (value.contains("color")) material->SetColor(ColorFromJson(value["color"], "color"));
    if (value.contains("colors")) {
        const json& colors = value["colors"];
        if (!colors.is_object()) throw std::runtime_error("colors must be {name: [r, g, b, a]}");
        for (auto it = colors.begin(); it != colors.end(); ++it) material->SetColor(it.key(), ColorFromJson(it.value(), it.key()));
    }
    if (value.contains("floats")) {
        const json& floats = value["floats"];
        if (!floats.is_object()) throw std::runtime_error("floats must be {name: number}");
        for (auto it = floats.begin(); it != floats.end(); ++it) {
            // Checked first because get<float>() would turn true into 1, and so that the error
            // names the property.
            if (!it.value().is_number()) throw std::runtime_error(it.key() + " must be a number");
            material->SetFloat(it.key(), it.value().get<float>());
        }
    }
    return material;
}

}  // namespace Engine
