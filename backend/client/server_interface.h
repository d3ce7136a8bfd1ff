#pragma once
// The component of the first scene that gives the back-end client its
// scene-side configuration: the force-upgrade pop-up template, the template
// of the forced A/B mode (unused), the client A/B test asset, and the hook
// that registers the game's own record types. The client calls that hook
// before registering its own types, so a game may take over a framework type
// id by registering it first.
//
// Scene fields (all optional):
//   "forceUpgradePopUp":   resource path of the pop-up's prefab
//   "forceABSystemPrefab": resource path of the forced A/B mode's prefab
//   "clientAB":            resource path of the client A/B test data asset

#include <memory>

#include <nlohmann/json.hpp>

#include "backend/abtest/client_ab_test_scriptable.h"
#include "backend/client/server_delegate.h"
#include "engine/component.h"
#include "engine/prefab.h"

namespace Engine {
class PrefabContext;
}

namespace SVServer {

class ServerInterface : public Engine::Component, public Server::ServerDelegate {
public:
    ~ServerInterface() override = default;

    std::shared_ptr<const Engine::Prefab> GetForceUpgradePopUp() const override { return m_forceUpgradePopUp; }
    std::shared_ptr<const Engine::Prefab> GetForceABSystemPrefab() const override { return m_forceABSystemPrefab; }
    // Registers the game's own record types; the base registers none.
    void RegisterServerObjects() override {}

    // The client A/B test asset, or none.
    const std::shared_ptr<const ClientAB::ClientABTestScriptable>& GetClientAB() const { return m_clientAB; }

    // Configuration by code (the scene reader uses the same fields).
    void SetForceUpgradePopUp(std::shared_ptr<const Engine::Prefab> popUp) { m_forceUpgradePopUp = std::move(popUp); }
    void SetForceABSystemPrefab(std::shared_ptr<const Engine::Prefab> prefab) {
        m_forceABSystemPrefab = std::move(prefab);
    }
    void SetClientAB(std::shared_ptr<const ClientAB::ClientABTestScriptable> clientAB) {
        m_clientAB = std::move(clientAB);
    }

    // Field reader of the scene form (shared by the subclasses' registrations).
    static void ReadFields(ServerInterface& target, const nlohmann::json& fields, const Engine::PrefabContext& ctx);

private:
    std::shared_ptr<const Engine::Prefab> m_forceUpgradePopUp;
    std::shared_ptr<const Engine::Prefab> m_forceABSystemPrefab;
    std::shared_ptr<const ClientAB::ClientABTestScriptable> m_clientAB;
};

}  // namespace SVServer
