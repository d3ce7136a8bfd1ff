#pragma once
// Registers the back-end client's scene components with the engine, so that
// the boot scene and prefabs can create them by name:
//   "SVServer.ServerInterface", "GameServerInterface" (fields: see
//   server_interface.h) and "SVServer.UI.PopupForceUpgrade".
// Safe to call more than once.

namespace SVServer {

void RegisterBackendComponentTypes();

}  // namespace SVServer
