#pragma once
// The buttons of a pop-up's template bound to the pop-up's handlers by name:
// a press runs the handler on the pop-up that owns the binding. The field
// reader of a pop-up type reads them from its "buttons" member,
// {"<handler name>": {"ref": <button id>}, ...}.
//
// Lifetime rule: buttons are held through handles (a destroyed button reads as
// missing) and each listener holds the pop-up through a handle, so a press
// after the pop-up is gone does nothing. A copy of a live pop-up moves the
// copied buttons' listeners to the copy. A pop-up that listens only once it
// has woken binds with `listen` false and calls ListenAll from its Awake.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/component_registry.h"
#include "engine/prefab.h"
#include "engine/ref.h"
#include "engine/ui/button.h"

namespace SVUserInterface {

template <class T>
class PopUpButtonBindings {
public:
    using Handler = void (T::*)();
    struct Entry {
        const char* name;
        Handler handler;
    };

    // Binds the button to the handler of that name, listening at once when
    // `listen`; false for a name not in `handlers`.
    bool Bind(T& owner, std::span<const Entry> handlers, std::string_view name, Engine::Button* button,
              bool listen = true) {
        for (const Entry& entry : handlers) {
            if (name != entry.name) continue;
            m_bindings.push_back({entry.handler, button, 0});
            if (listen) Listen(owner, m_bindings.back());
            return true;
        }
        return false;
    }

    // Listens on every bound button not listened on yet.
    void ListenAll(T& owner) {
        for (Binding& binding : m_bindings)
            if (binding.token == 0) Listen(owner, binding);
    }

    // Reads the "buttons" member of a template's fields; a handler name not in
    // `handlers` makes the template malformed.
    void BindFields(T& owner, std::span<const Entry> handlers, const nlohmann::json& fields,
                    const Engine::PrefabContext& ctx, bool listen = true) {
        const nlohmann::json buttons = fields.value("buttons", nlohmann::json::object());
        for (const auto& [name, ref] : buttons.items()) {
            if (!Bind(owner, handlers, name, ctx.ResolveComponent<Engine::Button>(ref), listen))
                throw std::runtime_error("buttons: no handler named '" + name + "'");
        }
    }

    // After `copy` was made from a live pop-up: its buttons are the copies,
    // and their copied listeners (which name the original) are removed, then
    // replaced at once when `listen` (else at the copy's ListenAll).
    void OnCloned(T& copy, const Engine::CloneMap& map, bool listen = true) {
        for (Binding& binding : m_bindings) {
            Engine::Button* button = map.FindComponent(binding.button.Get());
            if (button && binding.token != 0) button->RemoveListener(binding.token);
            binding.button = button;
            binding.token = 0;
            if (listen) Listen(copy, binding);
        }
    }

private:
    struct Binding {
        Handler handler;
        Engine::Ref<Engine::Button> button;
        uint64_t token = 0;  // 0 while not listening
    };

    static void Listen(T& owner, Binding& binding) {
        Engine::Button* button = binding.button.Get();
        if (!button) return;
        const Engine::Ref<T> self(&owner);
        binding.token = button->AddListener([self, handler = binding.handler] {
            if (T* popUp = self.Get()) (popUp->*handler)();
        });
    }

    std::vector<Binding> m_bindings;
};

}  // namespace SVUserInterface
