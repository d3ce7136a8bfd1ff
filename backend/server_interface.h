#pragma once
// The scene-side configuration of the back-end client. This holds only the
// record-type hook so far; the client calls it before registering its own
// types, so a game may take over a framework type id by registering it first.

namespace SVServer {

class ServerInterface {
public:
    virtual ~ServerInterface() = default;
    // Registers the game's own record types; the base registers none.
    virtual void RegisterServerObjects() {}
};

}  // namespace SVServer
