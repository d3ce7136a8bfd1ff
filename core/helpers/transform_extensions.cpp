/*
 * Walks the child lists of transforms to destroy, deactivate, collect or re-layer objects. Public
 * methods turn away null and destroyed objects before touching them, which is why the recursive
 * helper has no such test. Both SetLayer forms meet in the numeric one, so its range check guards
 * the whole recursion.
 */
#include "core/helpers/transform_extensions.h"

#include <string>

#include "engine/log.h"
#include "engine/physics/layers.h"
#include "engine/runtime.h"
#include "engine/transform.h"

namespace SVCore::Utils {

using Engine::GameObject;
using Engine::Transform;

namespace {

void SetLayerBelow(GameObject* go, int layer, bool includeInactive) {
    // Stopping here skips the entire branch, and loses nothing: no object below an inactive one is
    // active in the hierarchy.
    if (!includeInactive && !go->ActiveInHierarchy()) return;
    go->SetLayer(layer);
    Transform* t = go->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i) SetLayerBelow(t->GetChild(i)->GetGameObject(), layer, includeInactive);
}

}  // namespace

void TransformExtensions::DestroyAllChildren(Transform* transform) {
    if (!transform || !transform->IsAlive()) return;
    // Counting down keeps the indexes still to come valid should a handled child leave the list.
    for (int i = transform->ChildCount() - 1; i >= 0; --i) Engine::Destroy(transform->GetChild(i)->GetGameObject());
}

void TransformExtensions::DisableAllChildren(Transform* transform) {
    if (!transform || !transform->IsAlive()) return;
    for (int i = transform->ChildCount() - 1; i >= 0; --i)
        if (Transform* child = transform->GetChild(i)) child->GetGameObject()->SetActive(false);
}

void TransformExtensions::SetLayer(GameObject* go, int layerNumber, bool includeInactive, bool withChildren) {
    if (!go || !go->IsAlive()) return;
    // Checked before the first write, so a bad number leaves the object and its children as they
    // were.
    if (layerNumber < 0 || layerNumber >= Engine::LayerMask::MAX_LAYERS) {
        Engine::Log::Error("A layer must be in the range 0 to 31, not " + std::to_string(layerNumber));
        return;
    }
    go->SetLayer(layerNumber);
    // Visits the object itself again. If it is inactive and includeInactive is false, the walk
    // ends there: the object has its new layer, its children keep theirs.
    if (withChildren) SetLayerBelow(go, layerNumber, includeInactive);
}

void TransformExtensions::SetLayer(GameObject* go, std::string_view layerName, bool includeInactive,
                                   bool withChildren) {
    SetLayer(go, Engine::LayerMask::NameToLayer(layerName), includeInactive, withChildren);
}

std::vector<Transform*> TransformExtensions::GetFirstLevelChildren(Transform* parent, bool includeInactive) {
    std::vector<Transform*> out;
    if (!parent || !parent->IsAlive()) return out;
    // An inactive parent has no child active in the hierarchy, so the loop could add nothing.
    if (!includeInactive && !parent->GetGameObject()->ActiveInHierarchy()) return out;
    for (int i = 0; i < parent->ChildCount(); ++i) {
        Transform* child = parent->GetChild(i);
        if (includeInactive || child->GetGameObject()->ActiveInHierarchy()) out.push_back(child);
    }
    return out;
}

}  // namespace SVCore::Utils
