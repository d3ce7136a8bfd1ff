/*
 * Steps coroutines as tasks and decides when each goes on. Start lists a record and runs the first
 * step at once; during a step the coroutine's await reaches Record, which writes the wait into the
 * record that m_current points to. Passes walk the records in start order and resume those whose
 * wait is over. Ending a task only marks its record, and a compaction outside a pass recycles it,
 * so indexes and references hold while routines start or stop mid-pass. The free functions at the
 * end lead awaits to the one scheduler.
 */
#include "engine/detail/routine_scheduler.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/detail/engine_parts.h"
#include "engine/detail/frame_clock.h"
#include "engine/log.h"

namespace Engine::Detail {

namespace {
// Slack for rounding in summed frame times: ten steps of 0.1 add up to 0.9999999999999999, which
// would miss a target of 1.0 and cost one more frame.
constexpr double TIME_EPSILON = 1e-6;
}

RoutineScheduler::RoutineScheduler(const FrameClock& clock) : m_clock(clock) {}

// The record is listed before its first step, so that step can already be stopped by id or by
// host. A routine that never waits has ended by the time the caller gets its id.
uint64_t RoutineScheduler::Start(const Component* host, std::shared_ptr<ObjectLife> hostLife, Routine::Handle top) {
    Task* raw = NewTask();
    raw->id = m_nextId++;
    raw->host = host;
    raw->hostLife = std::move(hostLife);
    raw->top = top;
    raw->resumePoint = top;
    m_tasks.push_back(raw);
    const uint64_t id = raw->id;
    Resume(*raw);
    return id;
}

// Spare records go first. With 64 records per block and none spare, the 65th start finds
// m_blocksUsed == 64, adds a second block and takes its slot 64 % 64 = 0.
RoutineScheduler::Task* RoutineScheduler::NewTask() {
    if (!m_spare.empty()) {
        Task* reused = m_spare.back();
        m_spare.pop_back();
        return reused;
    }
    if (m_blocksUsed == m_blocks.size() * TASKS_PER_BLOCK)
        m_blocks.push_back(std::make_unique<Task[]>(TASKS_PER_BLOCK));
    Task* fresh = &m_blocks.back()[m_blocksUsed % TASKS_PER_BLOCK];
    ++m_blocksUsed;
    return fresh;
}

void RoutineScheduler::Resume(Task& task) {
    if (task.ended || task.stopRequested || !task.resumePoint) return;
    // A step may start another routine, which nests a Resume here; restoring the outer task lets
    // its later awaits land in its own record.
    Task* previous = m_current;
    m_current = &task;
    task.running = true;
    if (task.wait.kind == WaitKind::EndOfFrame) --m_endOfFrameWaits;
    // Reset to None, so that after the step a kind of None shows that nothing was recorded.
    task.wait = WaitRequest{};
    task.resumePoint.resume();
    task.running = false;
    m_current = previous;
    if (task.top.done()) {
        // The exception is logged and goes no further, so the other routines of the pass still get
        // their turn.
        if (auto e = task.top.promise().exception) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                Log::Exception(std::string("Routine: ") + ex.what());
            } catch (...) {
                Log::Exception("Routine: unknown exception");
            }
        }
        End(task);
    } else if (task.stopRequested) {
        // A stop asked for during the step is carried out here, now that the coroutine is
        // suspended.
        End(task);
    } else if (task.wait.kind == WaitKind::None) {
        Log::Error("Routine awaited something the engine does not schedule; it was stopped");
        End(task);
    }
}

void RoutineScheduler::End(Task& task) {
    if (task.ended) return;
    // Destroying a coroutine that is not suspended is undefined behaviour, so a stop from inside
    // the step is only noted and Resume finishes it.
    if (task.running) {
        task.stopRequested = true;
        return;
    }
    task.ended = true;
    task.stopRequested = true;
    ++m_endedCount;
    if (task.wait.kind == WaitKind::EndOfFrame) --m_endOfFrameWaits;
    task.wait.kind = WaitKind::None;
    // The record is emptied before the frame is destroyed: destructors of the routine's locals may
    // call back into the scheduler and must find this task already ended.
    Routine::Handle top = std::exchange(task.top, {});
    task.resumePoint = {};
    task.hostLife.reset();
    task.host = nullptr;
    if (top) top.destroy();
}

void RoutineScheduler::Stop(uint64_t id) {
    if (id == 0) return;
    for (auto& t : m_tasks)
        if (t->id == id) End(*t);
}

void RoutineScheduler::StopHostedBy(const Component* host) {
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        Task& t = *m_tasks[i];
        if (t.host == host && !t.ended) End(t);
    }
}

// An id that is unknown or already compacted answers false, so waiting on a routine that is long
// gone is over at once.
bool RoutineScheduler::IsRunning(uint64_t id) const {
    for (auto& t : m_tasks)
        if (t->id == id) return !t->ended && !t->stopRequested;
    return false;
}

size_t RoutineScheduler::RunningCount() const {
    size_t n = 0;
    for (auto& t : m_tasks) n += (!t->ended && !t->stopRequested) ? 1 : 0;
    return n;
}

inline void RoutineScheduler::Record(std::coroutine_handle<> h, const WaitRequest& request) {
    Task* task = m_current;
    if (!task) {
        Log::Error("A routine awaited outside the engine's scheduler");
        return;
    }
    const FrameClock::State& time = m_clock.Data();
    task->resumePoint = h;
    // A second await recorded in the same step replaces the first, which must not stay counted.
    if (task->wait.kind == WaitKind::EndOfFrame) --m_endOfFrameWaits;
    task->wait = request;
    const int64_t frame = time.frameCount;
    // Even a condition that already holds waits for the next frame. This also keeps the repeated
    // walks of one pass from resuming a task twice.
    task->resumeFrame = frame + 1;
    switch (request.kind) {
        case WaitKind::EndOfFrame:
            // Recorded during frame 10's update, the wait ends in frame 10's end-of-frame pass;
            // recorded inside that pass, it ends in frame 11's.
            task->resumeFrame = m_inEndOfFramePass ? frame + 1 : frame;
            ++m_endOfFrameWaits;
            break;
        case WaitKind::ScaledSeconds: task->target = time.time + request.seconds; break;
        case WaitKind::RealSeconds: task->target = m_clock.RealtimeSinceStartup() + request.seconds; break;
        default: break;
    }
}

void RoutineScheduler::Suspend(std::coroutine_handle<> h, const WaitRequest& request) { Record(h, request); }

// Built here from the kind and seconds, the request never passes through memory
// (a copy of one the routine had just stored field by field would wait for
// those stores).
void RoutineScheduler::Suspend(std::coroutine_handle<> h, WaitKind kind, double seconds) {
    WaitRequest request;
    request.kind = kind;
    request.seconds = seconds;
    Record(h, request);
}

bool RoutineScheduler::WaitSatisfied(const Task& task) const {
    switch (task.wait.kind) {
        case WaitKind::NextFrame:
        // Visit has already matched the pass and the frame, so nothing is left to check.
        case WaitKind::EndOfFrame: return true;
        case WaitKind::ScaledSeconds: return m_clock.Data().time + TIME_EPSILON >= task.target;
        case WaitKind::RealSeconds: return m_clock.RealtimeSinceStartup() + TIME_EPSILON >= task.target;
        case WaitKind::Until: return (*task.wait.predicate)();
        case WaitKind::While: return !(*task.wait.predicate)();
        case WaitKind::Custom: return !task.wait.custom->KeepWaiting();
        case WaitKind::Routine: return !IsRunning(task.wait.routineId);
        case WaitKind::None: return false;
    }
    return false;
}

void RoutineScheduler::Visit(Task& t, bool endOfFrame) {
    if (t.ended || t.running || t.stopRequested) return;
    // Checked before the wait, so no condition runs for a host that is gone. A task without a life
    // flag ends here too, after its first step.
    if (!t.hostLife || !t.hostLife->alive) {
        End(t);
        return;
    }
    if ((t.wait.kind == WaitKind::EndOfFrame) != endOfFrame) return;
    if (m_clock.Data().frameCount < t.resumeFrame) return;
    bool ready = false;
    try {
        ready = WaitSatisfied(t);
    } catch (const std::exception& e) {
        Log::Exception(std::string("Routine wait condition: ") + e.what());
        End(t);
        return;
    } catch (...) {
        Log::Exception("Routine wait condition: unknown exception");
        End(t);
        return;
    }
    if (ready && !t.ended && !t.stopRequested) Resume(t);
}

void RoutineScheduler::RunPassOver(bool endOfFrame) {
    m_inEndOfFramePass = endOfFrame;
    // Routines started during the pass lie beyond n; they have had their first step and wait for a
    // later pass.
    const size_t n = m_tasks.size();
    uint64_t endedBefore = m_endedCount;
    for (size_t i = 0; i < n; ++i) Visit(*m_tasks[i], endOfFrame);
    // A routine that ended in this pass may be awaited by one visited before
    // it: give those waiters their turn now (and again, while more end).
    while (!endOfFrame && m_endedCount != endedBefore) {
        // Say A waits on B and B was started later: B ends in the first walk, the next one resumes
        // A, and if A ends too, another walk serves those waiting on A.
        endedBefore = m_endedCount;
        for (size_t i = 0; i < n; ++i) {
            Task& t = *m_tasks[i];
            if (t.wait.kind == WaitKind::Routine) Visit(t, false);
        }
    }
    m_inEndOfFramePass = false;
}

void RoutineScheduler::EndAll() {
    for (auto& t : m_tasks) {
        t->running = false;
        End(*t);
    }
}

// Records are reset before they become spare because Start fills in only some fields and relies on
// defaults for the rest. The count is noted only when no ended record is left; otherwise the next
// Compact tries again.
void RoutineScheduler::CompactEnded() {
    std::erase_if(m_tasks, [this](Task* t) {
        if (!t->ended || t->running) return false;
        *t = Task{};
        m_spare.push_back(t);
        return true;
    });
    // A record still running (ended from inside its own step) goes next time.
    if (std::none_of(m_tasks.begin(), m_tasks.end(), [](const Task* t) { return t->ended; }))
        m_endedAtCompact = m_endedCount;
}

// Drops records without destroying coroutine frames, so EndAll has to come first. m_nextId keeps
// counting, so an old id cannot match a new routine.
void RoutineScheduler::Clear() {
    m_tasks.clear();
    m_spare.clear();
    m_blocks.clear();
    m_blocksUsed = 0;
    m_endOfFrameWaits = 0;
    m_endedAtCompact = m_endedCount;
    m_current = nullptr;
    m_inEndOfFramePass = false;
}

}  // namespace Engine::Detail

// ---------------------------------------------------------------- routine glue

namespace Engine::Detail {
namespace {
// The engine's parts are made once and never move: every await looks the
// scheduler up through this one reference instead of through the runtime.
RoutineScheduler& TheScheduler() {
    static RoutineScheduler& s_scheduler = Routines();
    return s_scheduler;
}
}  // namespace

void Suspend(std::coroutine_handle<> h, const WaitRequest& request) { TheScheduler().Suspend(h, request); }
void Suspend(std::coroutine_handle<> h, WaitKind kind, double seconds) { TheScheduler().Suspend(h, kind, seconds); }
bool IsRoutineRunning(uint64_t id) { return TheScheduler().IsRunning(id); }
}  // namespace Engine::Detail
