/*
 * Ties the game's two record type names to their classes, so that the object factory can build
 * such records by name.
 */
#include "backend/client/game_server_interface.h"

#include "backend/levels/level.h"
#include "backend/levels/level_order.h"
#include "backend/model/server_object_factory.h"

void GameServerInterface::RegisterServerObjects() {
    using SVServer::Server::ServerObjectFactory;
    ServerObjectFactory::RegisterType<GameRequests::Level>("vantrel_level");
    ServerObjectFactory::RegisterType<GameRequests::LevelOrder>("level_order");
}
