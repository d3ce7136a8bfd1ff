#pragma once
// Ref<T>: a handle to an engine object that reads as null once the object is
// destroyed. Cheap to copy; compares with nullptr and with other handles.

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/object.h"

namespace Engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_ptr(object) {
        if (object) m_life = static_cast<const Object*>(object)->Life();
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : m_ptr(other.m_ptr), m_life(other.m_life) {}

    // The object, or nullptr when none was set or it has been destroyed.
    T* Get() const { return (m_life && m_life->alive) ? m_ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() {
        m_ptr = nullptr;
        m_life.reset();
    }

    template <class U>
    Ref<U> As() const {
        Ref<U> out;
        if (T* p = Get()) {
            if (U* u = dynamic_cast<U*>(p)) {
                out.m_ptr = u;
                out.m_life = m_life;
            }
        }
        return out;
    }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) {
        return static_cast<const void*>(a.Get()) == static_cast<const void*>(b.Get());
    }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    template <class U>
    friend class Ref;
    T* m_ptr = nullptr;
    std::shared_ptr<ObjectLife> m_life;
};

}  // namespace Engine
