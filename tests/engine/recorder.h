/*
 * Appends one line to a process-wide journal for each engine callback a test component receives,
 * so a test can compare the order of calls across several components. Nothing here empties the
 * journal, so a test that compares all of it clears it first.
 */
#pragma once
// Test components that write each callback they receive into a shared journal.

#include <string>
#include <vector>

#include "engine/engine.h"

namespace EngineTests {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> s_journal;
    return s_journal;
}

class Recorder : public Engine::Component {
public:
    // The label tells the entries of several recorders apart; order is what ExecutionOrder
    // reports.
    explicit Recorder(std::string label = "R", int order = 0) : m_label(std::move(label)), m_order(order) {}
    int ExecutionOrder() const override { return m_order; }
    int updates = 0;
    int fixedUpdates = 0;

protected:
    // Label "M" and callback "Awake" give the entry "M.Awake".
    void Note(const std::string& what) { Journal().push_back(m_label + "." + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        Note("Update");
    }
    void FixedUpdate() override {
        ++fixedUpdates;
        Note("FixedUpdate");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }

    std::string m_label;
    int m_order;
};

// Journal entries with the given prefix dropped (e.g. per-frame noise).
inline std::vector<std::string> JournalWithout(const std::string& needle) {
    // The needle may stand anywhere in an entry: "Update" also drops "R.FixedUpdate" and
    // "R.LateUpdate".
    std::vector<std::string> out;
    for (auto& e : Journal())
        if (e.find(needle) == std::string::npos) out.push_back(e);
    return out;
}

}  // namespace EngineTests
