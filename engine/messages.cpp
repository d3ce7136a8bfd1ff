/*
 * Delivers a named message to the receivers on one object: the form that takes a name finds the
 * object and hands it to the pointer form, which does the delivery and counts the receivers that
 * answered true.
 */
#include "engine/messages.h"

#include "engine/game_object.h"
#include "engine/ref.h"

namespace Engine {

int SendMessage(GameObject* target, std::string_view method, const std::optional<std::string>& argument) {
    // A missing, destroyed or inactive target gives 0, the same answer as a target whose receivers
    // all decline.
    if (target == nullptr || !target->IsAlive() || !target->ActiveInHierarchy()) return 0;
    int handled = 0;
    // A handler may add or destroy components: walk a snapshot, skipping the dead.
    std::vector<Ref<Component>> receivers;
    for (Component* c : target->AllComponents())
        if (dynamic_cast<MessageReceiver*>(c)) receivers.emplace_back(c);
    for (const auto& ref : receivers) {
        Component* c = ref.Get();
        if (c == nullptr) continue;
        if (auto* receiver = dynamic_cast<MessageReceiver*>(c))
            if (receiver->ReceiveMessage(method, argument)) ++handled;
    }
    return handled;
}

int SendMessage(std::string_view objectName, std::string_view method, const std::optional<std::string>& argument) {
    return SendMessage(GameObject::Find(objectName), method, argument);
}

}  // namespace Engine
