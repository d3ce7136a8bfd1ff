#pragma once
// What the back-end client asks of its scene-side configuration: the game's
// record types and the templates of the pop-ups it may show. The server
// interface component implements it; the request queue holds it as its
// delegate.

#include <memory>

namespace Engine {
class Prefab;
}

namespace SVServer::Server {

class ServerDelegate {
public:
    virtual ~ServerDelegate() = default;
    // Registers the game's own record types with the object factory.
    virtual void RegisterServerObjects() = 0;
    // The template of the force-upgrade pop-up, or none.
    virtual std::shared_ptr<const Engine::Prefab> GetForceUpgradePopUp() const = 0;
    // The template of the forced A/B mode (that mode is off; nothing shows it).
    virtual std::shared_ptr<const Engine::Prefab> GetForceABSystemPrefab() const = 0;
};

}  // namespace SVServer::Server
