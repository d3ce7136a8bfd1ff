/*
 * Turns JSON fields into settings on user-interface components. Registration hands the registry a
 * type name and a reader for each component except the event system, and a reader applies the
 * fields through the component's own setters. A field left out keeps the component's current
 * value, so defaults live in the component classes and not here. A value of the wrong shape
 * throws, and the fields applied before it stay set.
 */
#include "engine/ui/ui_component_types.h"

#include <stdexcept>

#include "engine/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace Engine {

namespace {

using json = nlohmann::json;

// The presence test must come first, because indexing a const JSON object with a missing key is
// undefined. An explicit null counts as present, so it throws and does not select the fallback.
Vector2 ReadVector2(const json& f, const char* key, const Vector2& fallback) {
    if (!f.contains(key)) return fallback;
    const json& v = f[key];
    if (!v.is_array() || v.size() != 2) throw std::runtime_error(std::string(key) + " must be [x, y]");
    return {v[0].get<float>(), v[1].get<float>()};
}

// Shared by the Image and Text readers, which call it before reading their own fields.
void ReadGraphic(Graphic& g, const json& f) {
    if (f.contains("color")) {
        const json& c = f["color"];
        if (!c.is_array() || (c.size() != 3 && c.size() != 4)) throw std::runtime_error("color must be [r, g, b, a]");
        // Alpha is optional: [1, 0.5, 0] gives an opaque colour with alpha 1, even if the graphic
        // had another alpha before.
        g.SetColor({c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c.size() == 4 ? c[3].get<float>() : 1.0f});
    }
    g.SetRaycastTarget(f.value("raycastTarget", g.RaycastTarget()));
}

}  // namespace

void RegisterUiComponentTypes() {
    ComponentRegistry::Register<Canvas>(TypeName<Canvas>(), [](Canvas& c, const json& f, const PrefabContext&) {
        // The size is set only when given; the fields below instead pass the current value back
        // through their setters when absent.
        if (f.contains("size")) {
            const json& s = f["size"];
            if (!s.is_array() || s.size() != 2) throw std::runtime_error("size must be [width, height]");
            c.SetRectSize(Vector2(s[0].get<float>(), s[1].get<float>()));
        }
        c.SetScaleFactor(f.value("scaleFactor", c.ScaleFactor()));
        c.SetSortingLayerValue(f.value("sortingLayer", c.SortingLayerValue()));
        c.SetSortingLayerName(f.value("sortingLayerName", c.SortingLayerName()));
        c.SetSortingOrder(f.value("sortingOrder", c.SortingOrder()));
    });
    ComponentRegistry::Register<RectTransform>(
        TypeName<RectTransform>(), [](RectTransform& r, const json& f, const PrefabContext&) {
            r.SetAnchorMin(ReadVector2(f, "anchorMin", r.AnchorMin()));
            r.SetAnchorMax(ReadVector2(f, "anchorMax", r.AnchorMax()));
            r.SetPivot(ReadVector2(f, "pivot", r.Pivot()));
            r.SetAnchoredPosition(ReadVector2(f, "anchoredPosition", r.AnchoredPosition()));
            r.SetSizeDelta(ReadVector2(f, "sizeDelta", r.SizeDelta()));
        });
    ComponentRegistry::Register<Image>(TypeName<Image>(), [](Image& i, const json& f, const PrefabContext&) {
        ReadGraphic(i, f);
        i.SetSprite(f.value("sprite", i.Sprite()));
    });
    ComponentRegistry::Register<Text>(TypeName<Text>(), [](Text& t, const json& f, const PrefabContext&) {
        ReadGraphic(t, f);
        t.SetText(f.value("text", t.GetText()));
        // A fractional number is truncated by the conversion to int, so 18.9 gives 18.
        t.SetFontSize(f.value("fontSize", t.FontSize()));
    });
    ComponentRegistry::Register<Button>(TypeName<Button>(), [](Button& b, const json& f, const PrefabContext&) {
        b.SetInteractable(f.value("interactable", b.Interactable()));
    });
    ComponentRegistry::Register<CanvasScaler>(
        TypeName<CanvasScaler>(), [](CanvasScaler& s, const json& f, const PrefabContext&) {
            // Without this key the current mode stays. Names match exactly, including case, and an
            // unknown one throws before the fields below are applied.
            if (f.contains("scaleMode")) {
                const std::string mode = f["scaleMode"].get<std::string>();
                if (mode == "ConstantPixelSize") s.SetScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
                else if (mode == "ScaleWithScreenSize") s.SetScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
                else throw std::runtime_error("unknown scaleMode '" + mode + "'");
            }
            s.SetReferenceResolution(ReadVector2(f, "referenceResolution", s.ReferenceResolution()));
            s.SetMatchWidthOrHeight(f.value("matchWidthOrHeight", s.MatchWidthOrHeight()));
            // The key is the same as the canvas's, but here it sets the scaler's own constant
            // factor.
            s.SetConstantScaleFactor(f.value("scaleFactor", s.ConstantScaleFactor()));
        });
    ComponentRegistry::Register<CanvasGroup>(
        TypeName<CanvasGroup>(), [](CanvasGroup& g, const json& f, const PrefabContext&) {
            g.SetAlpha(f.value("alpha", g.Alpha()));
            g.SetInteractable(f.value("interactable", g.Interactable()));
            g.SetBlocksRaycasts(f.value("blocksRaycasts", g.BlocksRaycasts()));
            g.SetIgnoreParentGroups(f.value("ignoreParentGroups", g.IgnoreParentGroups()));
        });
    // Registered without a reader, as it takes no fields.
    ComponentRegistry::Register<EventSystem>();
}

}  // namespace Engine
