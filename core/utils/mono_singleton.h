#pragma once
// Base of the components that exist once per run (managers, the screen stack,
// the shared routine host): `class GameManager : public MonoSingleton<GameManager>`.
//
// Instance() finds the one live instance or creates it (on a new object named
// after the type's full name), Init() runs once per type and run, the adopted
// object is kept across scene loads, and a later duplicate is removed at once.
// Once the application quits, Instance() no longer creates anything.
// A derived component that overrides Awake or OnApplicationQuit must call the
// MonoSingleton<T> version first. ResetStatics() (also run by every engine
// reset) gives the type a fresh start for tests.

#include <type_traits>

#include "core/utils/base_behaviour.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/runtime.h"
#include "engine/type_name.h"
#include "platform/reset_hooks.h"

namespace SVCore::Utils {

struct ApplicationQuitting {
    bool quitting = false;
};

template <class T>
class MonoSingleton : public BaseBehaviour {
public:
    // The instance: found in the loaded scenes or created; none while quitting.
    static T* Instance() {
        EnsureResetHook();
        if (T* live = s_instance.Get()) return live;
        if (s_isQuitting.quitting) return nullptr;
        if (T* found = Engine::FindObjectOfType<T>()) {
            s_instance = found;
        } else {
            T* created = Create<T>();
            if (!created) return nullptr;
            s_instance = created;
        }
        T* instance = s_instance.Get();
        if (instance && !s_isInitialized) {
            // Found before its own Awake ran: it is adopted and set up here.
            Engine::DontDestroyOnLoad(instance->GetGameObject());
            s_isInitialized = true;
            static_cast<MonoSingleton<T>*>(instance)->Init();
        }
        return s_instance.Get();
    }

    // The instance as M (T or a type derived from it); none when the instance is not an M.
    template <class M>
    static M* GetTypedInstance() {
        static_assert(std::is_base_of_v<T, M>, "GetTypedInstance needs T or a type derived from it");
        EnsureResetHook();
        if (T* live = s_instance.Get()) return dynamic_cast<M*>(live);
        M* found = Engine::FindObjectOfType<M>();
        if (!found) {
            if (s_isQuitting.quitting) return nullptr;
            M* created = Create<M>();
            if (created && !s_instance) s_instance = created;
            return created && created->IsAlive() ? created : nullptr;
        }
        s_instance = found;
        if (!s_isInitialized) {
            // Unlike Instance(), the found object is not kept across scene loads.
            s_isInitialized = true;
            static_cast<MonoSingleton<T>*>(found)->Init();
        }
        return dynamic_cast<M*>(s_instance.Get());
    }

    static bool isTemporaryInstance() { return s_isTemporaryInstance; }

    // Does nothing: Instance()->Touch() only brings the instance into existence.
    void Touch() {}

    virtual bool PerisistBetweenScenes() const { return false; }

    // Forgets the instance and the once-per-run flags of this type.
    static void ResetStatics() {
        s_instance.Reset();
        s_isInitialized = false;
        s_isQuitting = ApplicationQuitting{};
        s_isTemporaryInstance = false;
    }

protected:
    virtual void Init() = 0;

    void Awake() override {
        EnsureResetHook();
        T* self = static_cast<T*>(this);
        if (!s_instance) {
            s_instance = self;
        } else if (s_instance.Get() != self) {
            // A duplicate: only the component goes, its object stays.
            Engine::DestroyImmediate(this);
            return;
        }
        if (!s_isInitialized) {
            Engine::DontDestroyOnLoad(GetGameObject());
            s_isInitialized = true;
            Init();
        }
    }

    void OnApplicationQuit() override { s_isQuitting.quitting = true; }

private:
    template <class M>
    static M* Create() {
        if constexpr (std::is_abstract_v<M> || !std::is_default_constructible_v<M>) {
            Engine::Log::Error("No instance of " + Engine::TypeName<M>() + " and it cannot be created");
            return nullptr;
        } else {
            s_isTemporaryInstance = true;
            Engine::GameObject* go = Engine::GameObject::Create(Engine::TypeName<M>());
            // Its Awake adopts it and, the first time, keeps it and runs Init.
            return go->AddComponent<M>();
        }
    }

    static void EnsureResetHook() {
        if (s_resetHookAdded) return;
        s_resetHookAdded = true;
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, &MonoSingleton<T>::ResetStatics);
    }

    static inline Engine::Ref<T> s_instance;
    static inline bool s_isInitialized = false;
    static inline ApplicationQuitting s_isQuitting;
    static inline bool s_isTemporaryInstance = false;
    static inline bool s_resetHookAdded = false;
};

}  // namespace SVCore::Utils
