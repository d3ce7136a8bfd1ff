#include "engine/routine.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define HEIST_ROUTINE_FRAMES_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEIST_ROUTINE_FRAMES_ON_HEAP 1
#endif
#endif

namespace Engine::Detail {

#ifndef HEIST_ROUTINE_FRAMES_ON_HEAP
namespace {

// Routine frames are carved in start order from large chunks, so the
// routines a pass resumes one after the other lie side by side in memory
// (and carry no per-block heap header). A freed frame goes to the list of its
// size class and is reused by the next frame of that class; chunks are kept
// for the life of the process. Frames larger than the biggest class come from
// the heap. A mutex keeps the pool sound should a routine ever be made or
// freed off the main thread; a routine's start and end pay it, never a step.
class FramePool {
public:
    void* Allocate(std::size_t size) {
        const std::size_t rounded = RoundUp(size);
        if (rounded > LARGEST) return ::operator new(size);
        std::lock_guard<std::mutex> lock(m_mutex);
        FreeBlock*& head = m_free[rounded / GRAIN - 1];
        if (head) return std::exchange(head, head->next);
        if (m_left < rounded) NewChunk();
        void* block = m_next;
        m_next += rounded;
        m_left -= rounded;
        return block;
    }

    void Free(void* frame, std::size_t size) noexcept {
        const std::size_t rounded = RoundUp(size);
        if (rounded > LARGEST) {
            ::operator delete(frame);
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        FreeBlock*& head = m_free[rounded / GRAIN - 1];
        head = ::new (frame) FreeBlock{head};
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr std::size_t GRAIN = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    static constexpr std::size_t LARGEST = 4096;
    static constexpr std::size_t CHUNK = 256 * 1024;

    static std::size_t RoundUp(std::size_t size) { return (size + GRAIN - 1) / GRAIN * GRAIN; }

    void NewChunk() {
        // The rest of the previous chunk is left unused.
        m_chunks.push_back(std::unique_ptr<std::byte[]>(new std::byte[CHUNK]));
        m_next = m_chunks.back().get();
        m_left = CHUNK;
    }

    std::mutex m_mutex;
    FreeBlock* m_free[LARGEST / GRAIN] = {};
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
    std::vector<std::unique_ptr<std::byte[]>> m_chunks;
};

// Never destroyed: frames may be freed during the process's own teardown.
FramePool& Pool() {
    static FramePool* s_pool = new FramePool;
    return *s_pool;
}

}  // namespace
#endif

#ifdef HEIST_ROUTINE_FRAMES_ON_HEAP
// The address-sanitizer build keeps every frame on the ordinary heap, so the
// sanitizer still sees each frame's misuse and every frame never freed.
void* AllocateRoutineFrame(std::size_t size) { return ::operator new(size); }
void FreeRoutineFrame(void* frame, std::size_t) noexcept { ::operator delete(frame); }
#else
void* AllocateRoutineFrame(std::size_t size) { return Pool().Allocate(size); }
void FreeRoutineFrame(void* frame, std::size_t size) noexcept { Pool().Free(frame, size); }
#endif

}  // namespace Engine::Detail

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
