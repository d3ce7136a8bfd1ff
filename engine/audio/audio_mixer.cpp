/*
 * Builds mixers, finds their groups by path and snapshots by name, and switches the current
 * snapshot. The mixer owns its snapshots and they point back weakly, so no ownership cycle keeps
 * it alive. A transition starts at the snapshot, which locks that pointer and writes the mixer's
 * state directly.
 */
#include "engine/audio/audio_mixer.h"

namespace Engine {

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name, const std::vector<std::string>& groups,
                                               const std::vector<std::string>& snapshots) {
    // The shared_ptr must exist before the snapshots are made, as each takes a weak_ptr from it.
    std::shared_ptr<AudioMixer> mixer(new AudioMixer(std::move(name)));
    for (const auto& g : groups) mixer->m_groups.push_back(std::make_shared<AudioMixerGroup>(g));
    for (const auto& s : snapshots)
        mixer->m_snapshots.push_back(std::make_shared<AudioMixerSnapshot>(s, std::weak_ptr<AudioMixer>(mixer)));
    if (!mixer->m_snapshots.empty()) mixer->m_current = mixer->m_snapshots.front().get();
    return mixer;
}

std::string AudioMixer::GroupPath(size_t index) const {
    // Every group but the first sits under the master.
    if (index == 0) return m_groups[0]->Name();
    return m_groups[0]->Name() + "/" + m_groups[index]->Name();
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    std::vector<std::shared_ptr<AudioMixerGroup>> out;
    // A plain text prefix: "Master/Mu" finds "Master/Music". Without groups the loop never calls
    // GroupPath, which reads m_groups[0].
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (GroupPath(i).starts_with(subPath)) out.push_back(m_groups[i]);
    return out;
}

std::shared_ptr<AudioMixerSnapshot> AudioMixer::FindSnapshot(std::string_view name) const {
    for (const auto& s : m_snapshots)
        if (s->Name() == name) return s;
    return nullptr;
}

void AudioMixerSnapshot::TransitionTo(float timeToReach) {
    auto mixer = m_mixer.lock();
    if (!mixer) return;
    // The switch is immediate; the time is only recorded.
    mixer->m_current = this;
    mixer->m_lastTransitionTime = timeToReach;
    ++mixer->m_transitions;
}

}  // namespace Engine
