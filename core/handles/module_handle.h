#pragma once
// ModuleHandle<I>: how the service layer reaches a module it does not own.
// It reads as none once the module is gone: a component module (an engine
// object) once the engine has destroyed it, a plain module (a HandleTarget)
// once it was deleted. Main thread only; the pointer Get() answers is valid
// for the current call and is never kept.
//
//     ModuleHandle<SaveDataManager> save(manager);   // from the module itself
//     if (auto* m = save.Get()) m->Save();           // none once it is gone

#include <cstddef>
#include <memory>
#include <type_traits>

#include "core/handles/handle_target.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace SVCore {

template <class I>
class ModuleHandle {
public:
    ModuleHandle() = default;
    ModuleHandle(std::nullptr_t) {}
    // From the module: an engine object's own liveness, or a HandleTarget's.
    template <class T>
        requires std::is_convertible_v<T*, I*>
    ModuleHandle(T* module) {
        static_assert(std::is_base_of_v<Engine::Object, T> || std::is_base_of_v<HandleTarget, T>,
                      "a module reached through a handle must be an engine object or derive from "
                      "SVCore::HandleTarget, so that the handle can tell when it is gone");
        if (!module) return;
        m_module = module;
        if constexpr (std::is_base_of_v<Engine::Object, T>)
            m_life = static_cast<const Engine::Object*>(module)->Life();
        else
            m_life = static_cast<const HandleTarget*>(module)->HandleLife();
    }

    // From an engine handle to a component module: the same liveness, so it
    // reads as none when the handle is empty or its component is gone already.
    template <class T>
        requires std::is_convertible_v<T*, I*>
    ModuleHandle(const Engine::Ref<T>& module) : ModuleHandle(module.Get()) {}

    // The module, or nullptr when none was given or it is gone.
    I* Get() const { return (m_life && m_life->alive) ? m_module : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

private:
    I* m_module = nullptr;
    std::shared_ptr<const Engine::ObjectLife> m_life;
};

}  // namespace SVCore
