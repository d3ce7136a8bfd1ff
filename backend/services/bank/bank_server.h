#pragma once
// The request service of the player's bank and of the currency catalogue,
// owned by the store's bank manager, which implements its IDelegate.
//
// GetBank: a stale cached answer goes to GetBankCacheSuccess, the network (or
// a fresh cached) answer to GetBankSuccess, a failure to GetBankFail. The bank
// request also goes out while the back end has frozen requests.
// GetCurrencies: cached and network answers alike become the list of
// Currency records in hit order (none where an id has no record) for
// GetCurrenciesSuccess; a failure goes to GetCurrenciesFail. While requests are
// frozen it is answered from the cache only.
// A callback may arrive before the request call has returned.

#include <cstdint>
#include <memory>
#include <vector>

#include "backend/queue/queue_callbacks.h"
#include "backend/services/bank/currency.h"
#include "backend/services/base_server.h"
#include "core/json/json_value.h"

namespace SVServer::Requests {

class BankServer : public BaseServer {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetBankSuccess(const Server::ResponseHandlerPtr& objHandler) = 0;
        virtual void GetBankCacheSuccess(const Server::ResponseHandlerPtr& objHandler) = 0;
        virtual void GetBankFail() = 0;
        virtual void GetCurrenciesSuccess(const std::vector<std::shared_ptr<Currency>>& currencies) = 0;
        virtual void GetCurrenciesFail() = 0;
    };

    explicit BankServer(IDelegate* myDelegate);

    void GetBank(int32_t cacheTime = 0);
    void GetCurrencies();

private:
    void BankFailed(const SVCore::Utils::JsonTable& error);
    void BankArrived(const Server::ResponseHandlerPtr& handler);
    void BankFromCache(const Server::ResponseHandlerPtr& handler);
    void CurrenciesFailed(const SVCore::Utils::JsonTable& error);
    void CurrenciesArrived(const Server::ResponseHandlerPtr& handler);

    // The manager that owns this service; it outlives the service.
    IDelegate* m_delegate;
};

}  // namespace SVServer::Requests
