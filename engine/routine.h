#pragma once
// Routines: C++20 coroutines hosted by a component and stepped by the engine.
//
//   Engine::Routine Blink(Light* light) {
//       for (int i = 0; i < 3; ++i) {
//           light->Toggle();
//           co_await Engine::WaitForSeconds(0.5f);
//       }
//   }
//   host->StartRoutine(Blink(light));
//
// The first step runs at once inside StartRoutine. A routine can await:
//   NextFrame()                resumed in the next frame, after Update
//   EndOfFrame()               resumed after LateUpdate of this frame
//   WaitForSeconds(s)          scaled time
//   WaitForSecondsRealtime(s)  real (unscaled) time
//   WaitUntil(pred) / WaitWhile(pred)
//   a CustomYieldInstruction   resumed in the first frame its KeepWaiting() is false
//   another Routine value      runs it inline as a sub-routine, first step at once
//   a RoutineHandle            resumed once that started routine has ended
// Every wait but EndOfFrame and a sub-routine resumes in the next frame at
// the earliest. A routine ends with its host: when the host component is
// destroyed or its game object becomes inactive (disabling the component
// alone does not stop it).
//
// Rule for every routine (g++ 12 destroys some temporaries of a co_await
// expression twice): inside `co_await ...`, never create a lambda that
// captures something with a destructor (std::string, std::shared_ptr, ...)
// nor a braced aggregate temporary ({...}, Agg{...}), also not as an argument
// of an awaited sub-routine. Bind such values to a named local first:
//     auto done = [job] { return job->ready; };   // job: shared_ptr
//     co_await Engine::WaitUntil(done);
// Lambdas capturing only pointers, references or `this` are fine inline.
// WaitUntil / WaitWhile refuse, at compile time, rvalue callables with a
// destructor.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace Engine {

class Component;
class CustomYieldInstruction;

namespace Detail {

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, ScaledSeconds, RealSeconds, Until, While, Custom, Routine };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    const std::function<bool()>* predicate = nullptr;
    CustomYieldInstruction* custom = nullptr;
    uint64_t routineId = 0;
};

// Records the wait of the routine being stepped; `h` is where it resumes.
void Suspend(std::coroutine_handle<> h, const WaitRequest& request);
// The same for a wait told by its kind and seconds alone, handed over in
// registers (the frame waits, timed waits).
void Suspend(std::coroutine_handle<> h, WaitKind kind, double seconds);
bool IsRoutineRunning(uint64_t id);

// Coroutine frames of routines come from one pooled arena (see routine.cpp):
// routines started together lie side by side, as a pass walks them.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;

// Callables that are safe to keep in a wait object built inside co_await.
template <class F>
concept SafeWaitCallable = std::is_lvalue_reference_v<F> ||
                           std::is_trivially_destructible_v<std::remove_cvref_t<F>> ||
                           std::is_same_v<std::remove_cvref_t<F>, std::function<bool()>> ||
                           std::is_same_v<std::remove_cvref_t<F>, std::function<void()>>;

}  // namespace Detail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        static void* operator new(std::size_t size) { return Detail::AllocateRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { Detail::FreeRoutineFrame(frame, size); }
    };

    // Awaiting a Routine value runs it as a sub-routine of the awaiting one.
    class SubAwaiter {
    public:
        explicit SubAwaiter(Handle child) noexcept : m_child(child) {}
        bool await_ready() const noexcept { return !m_child || m_child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
        void await_resume() const;

    private:
        Handle m_child;
    };

    Routine() noexcept = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    explicit operator bool() const noexcept { return static_cast<bool>(m_handle); }
    bool Done() const noexcept { return !m_handle || m_handle.done(); }

    SubAwaiter operator co_await() && noexcept { return SubAwaiter(m_handle); }

    // Hands the coroutine frame to a new owner (the engine's scheduler).
    Handle Release() noexcept { return std::exchange(m_handle, {}); }

private:
    explicit Routine(Handle h) noexcept : m_handle(h) {}
    Handle m_handle;
};

// Identifies a started routine; stays valid (and reads as not running) after it ends.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : m_id(id) {}
    uint64_t Id() const { return m_id; }
    bool IsValid() const { return m_id != 0; }
    bool IsRunning() const { return m_id != 0 && Detail::IsRoutineRunning(m_id); }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

    struct Awaiter {
        uint64_t id;
        bool await_ready() const noexcept { return !Detail::IsRoutineRunning(id); }
        void await_suspend(std::coroutine_handle<> h) const {
            Detail::WaitRequest request;
            request.kind = Detail::WaitKind::Routine;
            request.routineId = id;
            Detail::Suspend(h, request);
        }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return Awaiter{m_id}; }

private:
    uint64_t m_id = 0;
};

// Base of wait objects: the routine resumes in the first frame in which
// KeepWaiting() answers false (checked once per frame, after Update).
class CustomYieldInstruction {
public:
    virtual ~CustomYieldInstruction() = default;
    virtual bool KeepWaiting() = 0;

    struct Awaiter {
        CustomYieldInstruction* instruction;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const {
            Detail::WaitRequest request;
            request.kind = Detail::WaitKind::Custom;
            request.custom = instruction;
            Detail::Suspend(h, request);
        }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() noexcept { return Awaiter{this}; }
};

namespace Detail {
class SimpleWait {
public:
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { Suspend(h, m_kind, m_seconds); }
    void await_resume() const noexcept {}

protected:
    explicit SimpleWait(WaitKind kind, double seconds = 0.0) noexcept : m_kind(kind), m_seconds(seconds) {}
    WaitKind m_kind;
    double m_seconds;
};
}  // namespace Detail

class NextFrame : public Detail::SimpleWait {
public:
    NextFrame() noexcept : SimpleWait(Detail::WaitKind::NextFrame) {}
};

class EndOfFrame : public Detail::SimpleWait {
public:
    EndOfFrame() noexcept : SimpleWait(Detail::WaitKind::EndOfFrame) {}
};

class WaitForSeconds : public Detail::SimpleWait {
public:
    explicit WaitForSeconds(double seconds) noexcept : SimpleWait(Detail::WaitKind::ScaledSeconds, seconds) {}
};

class WaitForSecondsRealtime : public Detail::SimpleWait {
public:
    explicit WaitForSecondsRealtime(double seconds) noexcept : SimpleWait(Detail::WaitKind::RealSeconds, seconds) {}
};

// Resumes in the first frame (from the next one on) in which the predicate is true.
class WaitUntil {
public:
    template <class F>
        requires Detail::SafeWaitCallable<F&&>
    explicit WaitUntil(F&& predicate) : m_predicate(std::forward<F>(predicate)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        Detail::WaitRequest request;
        request.kind = Detail::WaitKind::Until;
        request.predicate = &m_predicate;
        Detail::Suspend(h, request);
    }
    void await_resume() const noexcept {}

private:
    std::function<bool()> m_predicate;
};

// Resumes in the first frame (from the next one on) in which the predicate is false.
class WaitWhile {
public:
    template <class F>
        requires Detail::SafeWaitCallable<F&&>
    explicit WaitWhile(F&& predicate) : m_predicate(std::forward<F>(predicate)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        Detail::WaitRequest request;
        request.kind = Detail::WaitKind::While;
        request.predicate = &m_predicate;
        Detail::Suspend(h, request);
    }
    void await_resume() const noexcept {}

private:
    std::function<bool()> m_predicate;
};

}  // namespace Engine
