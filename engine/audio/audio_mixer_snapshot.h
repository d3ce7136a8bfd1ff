#pragma once
// A named set of mixer levels; moving to it makes it its mixer's current one.

#include <memory>
#include <string>

namespace Engine {

class AudioMixer;

class AudioMixerSnapshot {
public:
    AudioMixerSnapshot(std::string name, std::weak_ptr<AudioMixer> mixer)
        : m_name(std::move(name)), m_mixer(std::move(mixer)) {}
    const std::string& Name() const { return m_name; }
    // Makes this the mixer's snapshot; `timeToReach` seconds is recorded with it.
    void TransitionTo(float timeToReach);

private:
    std::string m_name;
    // The owning mixer; none once it is gone (then a transition does nothing).
    std::weak_ptr<AudioMixer> m_mixer;
};

}  // namespace Engine
