#pragma once
// One output group of an audio mixer, named.

#include <string>

namespace Engine {

class AudioMixerGroup {
public:
    explicit AudioMixerGroup(std::string name) : m_name(std::move(name)) {}
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
};

}  // namespace Engine
