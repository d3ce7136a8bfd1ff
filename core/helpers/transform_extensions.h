#pragma once
// Operations on the scene hierarchy.

#include <string_view>
#include <vector>

#include "engine/game_object.h"

namespace Engine {
class Transform;
}

namespace SVCore::Utils {

// The object's own component of type T, else the first one on its ancestors.
template <class T>
T* GetComponentInSelfOrFirstParent(const Engine::GameObject* go) {
    if (!go || !go->IsAlive()) return nullptr;
    if (T* own = go->GetComponent<T>()) return own;
    return go->GetComponentInParent<T>();
}

class TransformExtensions {
public:
    // Destroys (at the end of the frame) the object of every direct child, last first.
    static void DestroyAllChildren(Engine::Transform* transform);
    // Deactivates every direct child, last first.
    static void DisableAllChildren(Engine::Transform* transform);
    // Sets the object's layer; withChildren also sets every object below it
    // (inactive ones only with includeInactive).
    static void SetLayer(Engine::GameObject* go, int layerNumber, bool includeInactive = false,
                         bool withChildren = false);
    // The same with the layer of that name; an unknown name changes nothing
    // (an error is logged), as a layer outside 0 to 31 cannot be set.
    static void SetLayer(Engine::GameObject* go, std::string_view layerName, bool includeInactive = false,
                         bool withChildren = false);
    // The direct children of `parent`, in order (inactive ones only with
    // includeInactive; none when parent itself is inactive and they are not asked for).
    static std::vector<Engine::Transform*> GetFirstLevelChildren(Engine::Transform* parent, bool includeInactive);
};

}  // namespace SVCore::Utils
