/*
 * Turns a call for an economy resource into one Server::Request and submits it. The five reads go
 * through CachedGet and differ in endpoint, in the freeze flag and in whether they have helper
 * criteria. The purchase is put together separately, since it needs an object and an action in its
 * path and has no cached answer to offer. No state is kept between calls; results come back
 * through the callbacks passed in.
 */
#include "backend/services/economy.h"

#include <utility>

#include "backend/services/path_segment.h"
#include "backend/services/service_request.h"

namespace SVServer::Requests {

namespace {

// A cached GET of an economy resource.
Server::Request CachedGet(const char* endpoint, const BaseOptions& options, Economy::Criteria hits,
                          std::optional<std::vector<Economy::Criteria>> helpers, bool ignoreFreeze) {
    Server::Request request = ServiceRequest::Make("GET", endpoint, options);
    request.cacheToDisk = true;
    // True for the bank and the inventory, false for currencies, catalogue items and products.
    request.ignoreFrozenRequestsFlag = ignoreFreeze;
    request.hitCacheSearch = std::move(hits);
    // An empty optional means the resource has no helper criteria at all. A vector, even one
    // without entries, still fills the optional, so the two cases stay distinct.
    request.helperCacheSearch = std::move(helpers);
    return request;
}

}  // namespace

void Economy::GetBank(const BaseOptions& requestOptions, Criteria htiCacheSearch,
                      std::vector<Criteria> helperCacheSearch, Server::ErrorCallback errorCallback,
                      Server::ResponseCallback successCallback, Server::ResponseCallback cacheCallback) {
    // requestOptions is read both by CachedGet and by Submit. It is not moved, so the order in
    // which the arguments are evaluated does not matter.
    ServiceRequest::Submit(CachedGet("bank", requestOptions, std::move(htiCacheSearch), std::move(helperCacheSearch), true),
                           requestOptions, std::move(errorCallback), std::move(successCallback), std::move(cacheCallback));
}

void Economy::GetCurrencies(const BaseOptions& requestOptions, Criteria cacheSearch,
                            Server::ErrorCallback errorCallback, Server::ResponseCallback successCallback,
                            Server::ResponseCallback cacheCallback) {
    // Currencies pass std::nullopt because the caller has only hit criteria to give.
    ServiceRequest::Submit(CachedGet("currencies", requestOptions, std::move(cacheSearch), std::nullopt, false),
                           requestOptions, std::move(errorCallback), std::move(successCallback), std::move(cacheCallback));
}

void Economy::GetInventory(const BaseOptions& requestOptions, Criteria htiCacheSearch,
                           std::vector<Criteria> helperCacheSearch, Server::ErrorCallback errorCallback,
                           Server::ResponseCallback successCallback, Server::ResponseCallback cacheCallback) {
    ServiceRequest::Submit(
        CachedGet("inventory", requestOptions, std::move(htiCacheSearch), std::move(helperCacheSearch), true),
        requestOptions, std::move(errorCallback), std::move(successCallback), std::move(cacheCallback));
}

void Economy::GetInventoryItems(const BaseOptions& requestOptions, Criteria htiCacheSearch,
                                std::vector<Criteria> helperCacheSearch, Server::ErrorCallback errorCallback,
                                Server::ResponseCallback successCallback, Server::ResponseCallback cacheCallback) {
    // Same shape as GetInventory, but with the freeze flag false: during a freeze the catalogue is
    // held back while the player's own counts still go out.
    ServiceRequest::Submit(
        CachedGet("inventory-items", requestOptions, std::move(htiCacheSearch), std::move(helperCacheSearch), false),
        requestOptions, std::move(errorCallback), std::move(successCallback), std::move(cacheCallback));
}

void Economy::GetProducts(const BaseOptions& requestOptions, Criteria cacheSearch,
                          Server::ErrorCallback errorCallback, Server::ResponseCallback successCallback,
                          Server::ResponseCallback cacheCallback) {
    ServiceRequest::Submit(CachedGet("products", requestOptions, std::move(cacheSearch), std::nullopt, false),
                           requestOptions, std::move(errorCallback), std::move(successCallback), std::move(cacheCallback));
}

void Economy::RequestPurchase(const std::string& productCode, const BaseOptions& requestOptions,
                              Server::ErrorCallback errorCallback, Server::ResponseCallback successCallback) {
    Server::Request request = ServiceRequest::Make("POST", "products", requestOptions);
    // Without escaping, a code such as "a/b" would read as two segments of
    // products/<code>/purchase and address something else.
    request.uriObject = PathSegment::Escape(productCode);
    request.action = "purchase";
    request.ignoreFrozenRequestsFlag = true;
    // The null cache callback fits a POST that is not written to disk: the caller hears of success
    // or failure, not of a stored answer.
    ServiceRequest::Submit(std::move(request), requestOptions, std::move(errorCallback), std::move(successCallback),
                           nullptr);
}

}  // namespace SVServer::Requests
