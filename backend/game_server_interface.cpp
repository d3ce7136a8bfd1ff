/*
 * Ties the type ids "vantrel_level" and "level_order" to the game's own record classes in the
 * object factory.
 */
#include "backend/game_server_interface.h"

#include "backend/level.h"
#include "backend/level_order.h"
#include "backend/server_object_factory.h"

void GameServerInterface::RegisterServerObjects() {
    using SVServer::Server::ServerObjectFactory;
    ServerObjectFactory::RegisterType<GameRequests::Level>("vantrel_level");
    ServerObjectFactory::RegisterType<GameRequests::LevelOrder>("level_order");
}
