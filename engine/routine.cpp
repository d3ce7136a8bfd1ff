#include "engine/routine.h"

namespace Engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    // A sub-routine hands control straight back to the routine awaiting it.
    if (auto next = h.promise().continuation) return next;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::SubAwaiter::await_suspend(std::coroutine_handle<> parent) noexcept {
    m_child.promise().continuation = parent;
    return m_child;
}

void Routine::SubAwaiter::await_resume() const {
    if (m_child && m_child.promise().exception) std::rethrow_exception(m_child.promise().exception);
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_handle) m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

}  // namespace Engine
