#pragma once
// The request service of the store's catalogue, owned by the store's product
// manager, which implements its IDelegate (the cache operation comes first).
// One GET "products" answer holds the Product hits and, as helper objects, the
// ProductCategory and ProductSpecialOffer records. A stale cached answer goes
// to GetProductsCacheSuccess, the network (or a fresh cached) answer to
// GetProductsSuccess, a failure to GetProductsFail. A callback may arrive
// before GetProducts has returned.

#include <cstdint>

#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_server.h"
#include "core/json/json_value.h"

namespace SVServer::Requests {

class ProductServer : public BaseServer {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetProductsCacheSuccess(const Server::ResponseHandlerPtr& objHandler) = 0;
        virtual void GetProductsSuccess(const Server::ResponseHandlerPtr& objHandler) = 0;
        virtual void GetProductsFail() = 0;
    };

    explicit ProductServer(IDelegate* myDelegate);

    void GetProducts(int32_t cacheTime = 0);

private:
    void ProductsFailed(const SVCore::Utils::JsonTable& error);
    void ProductsArrived(const Server::ResponseHandlerPtr& handler);
    void ProductsFromCache(const Server::ResponseHandlerPtr& handler);

    // The manager that owns this service; it outlives the service.
    IDelegate* m_delegate;
};

}  // namespace SVServer::Requests
