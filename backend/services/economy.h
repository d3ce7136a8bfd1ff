#pragma once
// Request builders of the economy resources: bank, currencies, inventory,
// the inventory catalogue, products and purchases. Each makes one Request
// with its method, endpoint and flags, lets the options write the arguments
// and submits it with the options' group id and cache time-out.
//
//   request            method  endpoint           to disk  not held by freeze
//   GetBank            GET     bank               yes      yes
//   GetCurrencies      GET     currencies         yes      no
//   GetInventory       GET     inventory          yes      yes
//   GetInventoryItems  GET     inventory-items    yes      no
//   GetProducts        GET     products           yes      no
//   RequestPurchase    POST    products/<code>/purchase  no  yes (no cache callback)
//
// None of them is kept for a retry from disk.

#include <string>
#include <vector>

#include "backend/queue/cache_search_criteria.h"
#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_options.h"

namespace SVServer::Requests {

class Economy {
public:
    using Criteria = Server::CacheSearchCriteria;

    static void GetBank(const BaseOptions& requestOptions, Criteria htiCacheSearch,
                        std::vector<Criteria> helperCacheSearch, Server::ErrorCallback errorCallback,
                        Server::ResponseCallback successCallback, Server::ResponseCallback cacheCallback);
    static void GetCurrencies(const BaseOptions& requestOptions, Criteria cacheSearch,
                              Server::ErrorCallback errorCallback, Server::ResponseCallback successCallback,
                              Server::ResponseCallback cacheCallback);
    static void GetInventory(const BaseOptions& requestOptions, Criteria htiCacheSearch,
                             std::vector<Criteria> helperCacheSearch, Server::ErrorCallback errorCallback,
                             Server::ResponseCallback successCallback, Server::ResponseCallback cacheCallback);
    static void GetInventoryItems(const BaseOptions& requestOptions, Criteria htiCacheSearch,
                                  std::vector<Criteria> helperCacheSearch, Server::ErrorCallback errorCallback,
                                  Server::ResponseCallback successCallback, Server::ResponseCallback cacheCallback);
    // The catalogue with hit criteria only (ProductRequests::GetProducts is the one in use).
    static void GetProducts(const BaseOptions& requestOptions, Criteria cacheSearch,
                            Server::ErrorCallback errorCallback, Server::ResponseCallback successCallback,
                            Server::ResponseCallback cacheCallback);
    // POST products/<productCode>/purchase; the code is escaped as a path segment.
    static void RequestPurchase(const std::string& productCode, const BaseOptions& requestOptions,
                                Server::ErrorCallback errorCallback, Server::ResponseCallback successCallback);
};

}  // namespace SVServer::Requests
