#pragma once
// An audio mixer asset: output groups in their authored order and named
// snapshots, one of which is current. Headless: the current snapshot, the
// time given for reaching it and the number of transitions are observable.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/audio_mixer_snapshot.h"

namespace Engine {

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    // Groups in order (the first is the master) and snapshot names.
    static std::shared_ptr<AudioMixer> Create(std::string name, const std::vector<std::string>& groups,
                                              const std::vector<std::string>& snapshots);

    const std::string& Name() const { return m_name; }
    // Groups whose path starts with `subPath` ("Master/Music" paths; the
    // empty path matches every group), in the mixer's order.
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath) const;
    std::shared_ptr<AudioMixerSnapshot> FindSnapshot(std::string_view name) const;

    const AudioMixerSnapshot* CurrentSnapshot() const { return m_current; }
    float LastTransitionTime() const { return m_lastTransitionTime; }
    int TransitionCount() const { return m_transitions; }

private:
    friend class AudioMixerSnapshot;
    explicit AudioMixer(std::string name) : m_name(std::move(name)) {}
    std::string GroupPath(size_t index) const;

    std::string m_name;
    std::vector<std::shared_ptr<AudioMixerGroup>> m_groups;
    std::vector<std::shared_ptr<AudioMixerSnapshot>> m_snapshots;
    // One of m_snapshots (owned above), or none.
    const AudioMixerSnapshot* m_current = nullptr;
    float m_lastTransitionTime = 0.0f;
    int m_transitions = 0;
};

}  // namespace Engine
