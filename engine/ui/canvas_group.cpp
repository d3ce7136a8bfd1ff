#include "engine/ui/canvas_group.h"

#include "engine/game_object.h"
#include "engine/transform.h"

namespace Engine {

namespace {

// Calls visit(group) for every enabled group from the object up, stopping
// after one that ignores its parents' groups; visit answers false to stop.
template <class Visit>
void ForEachGroup(const GameObject* object, Visit visit) {
    for (const Transform* t = object ? object->GetTransform() : nullptr; t; t = t->Parent()) {
        bool stop = false;
        for (CanvasGroup* group : t->GetGameObject()->GetComponents<CanvasGroup>()) {
            if (!group->Enabled()) continue;
            if (!visit(*group)) return;
            if (group->IgnoreParentGroups()) stop = true;
        }
        if (stop) return;
    }
}

}  // namespace

bool CanvasGroup::GroupsAllowInteraction(const GameObject* object) {
    bool allowed = true;
    ForEachGroup(object, [&allowed](const CanvasGroup& g) { return allowed = g.Interactable(); });
    return allowed;
}

bool CanvasGroup::GroupsBlockRaycasts(const GameObject* object) {
    bool blocks = true;
    ForEachGroup(object, [&blocks](const CanvasGroup& g) { return blocks = g.BlocksRaycasts(); });
    return blocks;
}

float CanvasGroup::GroupAlpha(const GameObject* object) {
    float alpha = 1.0f;
    ForEachGroup(object, [&alpha](const CanvasGroup& g) {
        alpha *= g.Alpha();
        return true;
    });
    return alpha;
}

}  // namespace Engine
