/*
 * Fetches the catalogue for a delegate. GetProducts binds three private handlers as the request's
 * callbacks, and each handler passes its outcome to the matching delegate method. The service
 * keeps no answer itself.
 */
#include "backend/services/products/product_server.h"

#include "backend/services/products/product.h"
#include "backend/services/products/product_category.h"
#include "backend/services/products/product_requests.h"
#include "engine/type_name.h"

namespace SVServer::Requests {

using Server::CacheSearchCriteria;

// The delegate is kept as a plain pointer and is not owned. Null is accepted: requests still go
// out, but their outcomes are dropped.
ProductServer::ProductServer(IDelegate* myDelegate)
    : BaseServer(Engine::TypeName<ProductServer>()), m_delegate(myDelegate) {}

void ProductServer::GetProducts(int32_t cacheTime) {
    ProductRequests::GetProductsOptions options;
    options.cacheTimeOut = cacheTime;
    // The group id comes from the base server and travels in the options to the queue.
    options.requestGroupId = GetRequestGroup();
    ProductRequests::GetProducts(options, CacheSearchCriteria::ForType<Product>(),
                                 {CacheSearchCriteria::ForType<ProductCategory>()},
                                 Bind(&ProductServer::ProductsFailed), Bind(&ProductServer::ProductsArrived),
                                 Bind(&ProductServer::ProductsFromCache));
}

// The error table is dropped here, so the delegate learns that the fetch failed but not why.
void ProductServer::ProductsFailed(const SVCore::Utils::JsonTable&) {
    if (m_delegate) m_delegate->GetProductsFail();
}

void ProductServer::ProductsArrived(const Server::ResponseHandlerPtr& handler) {
    if (m_delegate) m_delegate->GetProductsSuccess(handler);
}

void ProductServer::ProductsFromCache(const Server::ResponseHandlerPtr& handler) {
    if (m_delegate) m_delegate->GetProductsCacheSuccess(handler);
}

}  // namespace SVServer::Requests
