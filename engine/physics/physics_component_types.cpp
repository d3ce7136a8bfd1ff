/*
 * Teaches the component registry to fill physics and camera components from JSON. Each registered
 * function gets a component and its fields and writes them through the component's setters. An
 * absent field leaves the component as it was, mostly by passing the current value as the default.
 * A malformed value throws, and what was set before the throw stays set.
 */
#include "engine/physics/physics_component_types.h"

#include <stdexcept>
#include <string>

#include "engine/camera.h"
#include "engine/component_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"

namespace Engine {

namespace {

using nlohmann::json;

// Demands exactly three numbers before converting; `what` names the field in the error text.
Vector3 Vec3(const json& v, const char* what) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        throw std::runtime_error(std::string(what) + " must be [x, y, z]");
    return Vector3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
}

// A layer mask as a number or as a list of layer names (unknown names add nothing).
int32_t LayerMaskField(const json& v) {
    // A number written with a decimal point, such as 4.0, is no integer to the JSON library and
    // ends in the error below.
    if (v.is_number_integer()) return v.get<int32_t>();
    if (!v.is_array()) throw std::runtime_error("cullingMask must be a number or a list of layer names");
    uint32_t mask = 0;
    for (const json& name : v) {
        if (!name.is_string()) throw std::runtime_error("cullingMask names must be texts");
        const int layer = LayerMask::NameToLayer(name.get<std::string>());
        // With the built-in names, "Default" and "UI" set bits 0 and 5, which makes 33.
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int32_t>(mask);
}

void ReadCollider(Collider& c, const json& f) {
    // The lookup on a const JSON object needs the key to exist, hence the test before it.
    if (f.contains("center")) c.SetCenter(Vec3(f["center"], "center"));
    c.SetIsTrigger(f.value("isTrigger", c.IsTrigger()));
}

}  // namespace

void RegisterPhysicsComponentTypes() {
    ComponentRegistry::Register<BoxCollider>(TypeName<BoxCollider>(), [](BoxCollider& c, const json& f, const PrefabContext&) {
        ReadCollider(c, f);
        if (f.contains("size")) c.SetSize(Vec3(f["size"], "size"));
    });
    ComponentRegistry::Register<SphereCollider>(TypeName<SphereCollider>(),
                                                [](SphereCollider& c, const json& f, const PrefabContext&) {
                                                    ReadCollider(c, f);
                                                    c.SetRadius(f.value("radius", c.Radius()));
                                                });
    ComponentRegistry::Register<CapsuleCollider>(
        TypeName<CapsuleCollider>(), [](CapsuleCollider& c, const json& f, const PrefabContext&) {
            ReadCollider(c, f);
            // The setters merely mark the shape as outdated, so setting several dimensions in a
            // row still costs one rebuild, at the next use of the shape.
            c.SetRadius(f.value("radius", c.Radius()));
            c.SetHeight(f.value("height", c.Height()));
            int axis = f.value("direction", static_cast<int>(c.Direction()));
            // Checked before the cast because BuildShape uses the direction as an index into the
            // scale.
            if (axis < 0 || axis > 2) throw std::runtime_error("direction must be 0, 1 or 2");
            c.SetDirection(static_cast<CapsuleCollider::Axis>(axis));
        });
    ComponentRegistry::Register<MeshCollider>(TypeName<MeshCollider>(), [](MeshCollider& c, const json& f, const PrefabContext&) {
        ReadCollider(c, f);
        c.SetConvex(f.value("convex", c.Convex()));
        // Triangles are read only together with vertices; a "triangles" field on its own is
        // ignored.
        if (f.contains("vertices")) {
            auto mesh = std::make_shared<Mesh>();
            const json& vs = f["vertices"];
            if (!vs.is_array()) throw std::runtime_error("vertices must be a list");
            for (const json& v : vs) mesh->vertices.push_back(Vec3(v, "vertex"));
            // Without triangles a convex collider still gets its hull from the vertices, while a
            // non-convex one ends up with an empty shape.
            if (f.contains("triangles")) mesh->triangles = f["triangles"].get<std::vector<int32_t>>();
            // Handed over once complete, since the collider holds the mesh as const from here on.
            c.SetSharedMesh(std::move(mesh));
        }
    });
    ComponentRegistry::Register<Rigidbody>(TypeName<Rigidbody>(), [](Rigidbody& r, const json& f, const PrefabContext&) {
        r.SetMass(f.value("mass", r.Mass()));
        r.SetIsKinematic(f.value("isKinematic", r.IsKinematic()));
        r.SetUseGravity(f.value("useGravity", r.UseGravity()));
        r.SetDrag(f.value("drag", r.Drag()));
        r.SetAngularDrag(f.value("angularDrag", r.AngularDrag()));
        r.SetConstraints(f.value("constraints", r.Constraints()));
        // Has no default to fall back on, so it is applied when present, after the constraint
        // flags.
        if (f.contains("freezeRotation")) r.SetFreezeRotation(f["freezeRotation"].get<bool>());
    });
    ComponentRegistry::Register<Camera>(TypeName<Camera>(), [](Camera& c, const json& f, const PrefabContext&) {
        c.SetFieldOfView(f.value("fieldOfView", c.FieldOfView()));
        c.SetNearClipPlane(f.value("nearClipPlane", c.NearClipPlane()));
        c.SetFarClipPlane(f.value("farClipPlane", c.FarClipPlane()));
        c.SetOrthographic(f.value("orthographic", c.Orthographic()));
        c.SetOrthographicSize(f.value("orthographicSize", c.OrthographicSize()));
        if (f.contains("cullingMask")) c.SetCullingMask(LayerMaskField(f["cullingMask"]));
        if (f.contains("viewportRect")) {
            const json& r = f["viewportRect"];
            // Checks the count alone; a text among the four makes the JSON library throw its own
            // type error.
            if (!r.is_array() || r.size() != 4) throw std::runtime_error("viewportRect must be [x, y, width, height]");
            c.SetViewportRect(Rect{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()});
        }
    });
}

}  // namespace Engine
