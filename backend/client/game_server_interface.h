#pragma once
// The game's configuration of the back-end client: its own record types.

#include "backend/client/server_interface.h"

class GameServerInterface : public SVServer::ServerInterface {
public:
    // "vantrel_level" → Level, then "level_order" → LevelOrder.
    void RegisterServerObjects() override;
};
