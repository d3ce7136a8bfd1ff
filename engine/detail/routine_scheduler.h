#pragma once
// Engine-internal: the routines of the running engine (see routine.h for
// what a routine may await). The scheduler reads time from the frame clock
// it is given and knows hosts only by identity and life flag.
//
// A pass resumes, in start order, every routine whose wait is over; a
// routine waiting on another one that ends during the pass is resumed in
// the same pass, whichever of the two was started first.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/detail/internal_only.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Engine {
class Component;
}

namespace Engine::Detail {

class FrameClock;

class RoutineScheduler {
public:
    // The clock must outlive the scheduler (both are parts of the runtime).
    explicit RoutineScheduler(const FrameClock& clock);
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Takes the routine over and runs its first step at once; answers its id.
    // `host` is compared only, never dereferenced; `hostLife` tells whether
    // the host still exists.
    uint64_t Start(const Component* host, std::shared_ptr<ObjectLife> hostLife, Routine::Handle top);
    void Stop(uint64_t id);
    void StopHostedBy(const Component* host);
    bool IsRunning(uint64_t id) const;
    size_t RunningCount() const;

    // Records the wait of the routine being stepped.
    void Suspend(std::coroutine_handle<> h, const WaitRequest& request);
    void Suspend(std::coroutine_handle<> h, WaitKind kind, double seconds);
    // Resumes the routines whose wait is over: the end-of-frame waits, or all the others.
    // A frame without routines answers at once, and so does an end-of-frame
    // pass while no routine waits for the end of the frame (a host that goes
    // ends its routines on the spot, so such a pass would have nothing to do).
    void RunPass(bool endOfFrame) {
        if (!m_tasks.empty() && (!endOfFrame || m_endOfFrameWaits > 0)) RunPassOver(endOfFrame);
    }

    // Ends every routine (their frames are freed unless one is running).
    void EndAll();
    // Drops the records of ended routines; only outside a pass. Answers at
    // once when no routine ended since the last time.
    void Compact() {
        if (m_endedCount != m_endedAtCompact) CompactEnded();
    }
    void Clear();

private:
    void RunPassOver(bool endOfFrame);
    void CompactEnded();

    // What a pass reads of every task comes first.
    struct Task {
        bool running = false;
        bool stopRequested = false;
        bool ended = false;
        int64_t resumeFrame = 0;
        std::shared_ptr<ObjectLife> hostLife;
        WaitRequest wait;
        double target = 0.0;
        std::coroutine_handle<> resumePoint;
        Routine::Handle top;
        uint64_t id = 0;
        const Component* host = nullptr;
    };
    // Task records live side by side in blocks (a pass walks them in start
    // order, mostly in address order too); a block never moves, so a record
    // stays put while routines start during a pass. Records of ended tasks are
    // reused by later starts.
    static constexpr std::size_t TASKS_PER_BLOCK = 64;
    Task* NewTask();

    void Resume(Task& task);
    void Record(std::coroutine_handle<> h, const WaitRequest& request);
    void End(Task& task);
    bool WaitSatisfied(const Task& task) const;
    // Checks and, when ready, resumes one task; answers whether it ended.
    void Visit(Task& task, bool endOfFrame);

    const FrameClock& m_clock;
    std::vector<Task*> m_tasks;  // in start order, into m_blocks
    std::vector<std::unique_ptr<Task[]>> m_blocks;
    std::size_t m_blocksUsed = 0;  // records of m_blocks handed out at least once
    std::vector<Task*> m_spare;   // records of compacted tasks, reset
    Task* m_current = nullptr;
    uint64_t m_nextId = 1;
    uint64_t m_endedCount = 0;
    uint64_t m_endedAtCompact = 0;  // m_endedCount when no ended record was left
    std::size_t m_endOfFrameWaits = 0;  // tasks whose recorded wait is EndOfFrame
    bool m_inEndOfFramePass = false;
};

}  // namespace Engine::Detail
