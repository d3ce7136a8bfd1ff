#pragma once
// A loaded scene, referred to by value (like a handle): it reads as invalid
// once the scene has been unloaded.

#include <string>
#include <vector>

namespace Engine {

class GameObject;

class Scene {
public:
    Scene() = default;
    explicit Scene(int handle) : m_handle(handle) {}

    int Handle() const { return m_handle; }
    // True while the scene is loaded.
    bool IsValid() const;
    bool IsLoaded() const { return IsValid(); }
    std::string Name() const;
    // The scene that keeps objects across scene loads.
    bool IsPersistent() const;
    std::vector<GameObject*> GetRootGameObjects() const;
    int RootCount() const;

    friend bool operator==(const Scene&, const Scene&) = default;

private:
    int m_handle = 0;
};

}  // namespace Engine
