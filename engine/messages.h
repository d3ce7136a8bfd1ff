#pragma once
// Named messages to scene objects: deliver a method name with an optional text
// argument to the components of the object that has a given name, the way
// native code addresses the engine. A component takes part by also deriving
// from MessageReceiver and answering the names it knows.
//
//   class Receiver : public Engine::Component, public Engine::MessageReceiver {
//       bool ReceiveMessage(std::string_view method, const std::optional<std::string>& arg) override;
//   };
//   Engine::SendMessage("Receiver", "_OnSomething", "payload");

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class GameObject;

class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    // True when `method` names a handler of this receiver (and it ran).
    virtual bool ReceiveMessage(std::string_view method, const std::optional<std::string>& argument) = 0;
};

// Delivers the message to every live component of `target` that is a
// MessageReceiver, in order of addition; disabled components receive it too,
// an inactive object receives nothing. Answers how many handled it.
int SendMessage(GameObject* target, std::string_view method, const std::optional<std::string>& argument = std::nullopt);
// The same for the first active object named `objectName` (GameObject::Find);
// 0 when there is none.
int SendMessage(std::string_view objectName, std::string_view method,
                const std::optional<std::string>& argument = std::nullopt);

}  // namespace Engine
