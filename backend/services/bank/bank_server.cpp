/*
 * Turns the outcomes of two requests into delegate calls. The bank answer is handed on as the raw
 * handler, while the currency answer is unpacked into a list here. Each callback checks the
 * delegate first, so a service built with null still sends its requests but reports nothing.
 */
#include "backend/services/bank/bank_server.h"

#include "backend/cache/response_object_handler.h"
#include "backend/services/bank/bank.h"
#include "backend/services/economy.h"
#include "engine/type_name.h"

namespace SVServer::Requests {

using Server::CacheSearchCriteria;

BankServer::BankServer(IDelegate* myDelegate) : BaseServer(Engine::TypeName<BankServer>()), m_delegate(myDelegate) {}

void BankServer::GetBank(int32_t cacheTime) {
    BaseOptions options;
    options.cacheTimeOut = cacheTime;
    // Files the bank request under this service's own group; GetCurrencies leaves the group id
    // unset.
    options.requestGroupId = GetRequestGroup();
    Economy::GetBank(options, CacheSearchCriteria::ForType<Bank>(), {CacheSearchCriteria::ForType<Bank>()},
                     Bind(&BankServer::BankFailed), Bind(&BankServer::BankArrived), Bind(&BankServer::BankFromCache));
}

void BankServer::GetCurrencies() {
    // The defaults keep cacheTimeOut at 0, so no cached catalogue is young enough to replace the
    // call.
    BaseOptions options;
    Economy::GetCurrencies(options, CacheSearchCriteria::ForType<Currency>(), Bind(&BankServer::CurrenciesFailed),
                           Bind(&BankServer::CurrenciesArrived), Bind(&BankServer::CurrenciesArrived));
}

void BankServer::BankFailed(const SVCore::Utils::JsonTable&) {
    if (m_delegate) m_delegate->GetBankFail();
}

void BankServer::BankArrived(const Server::ResponseHandlerPtr& handler) {
    if (m_delegate) m_delegate->GetBankSuccess(handler);
}

void BankServer::BankFromCache(const Server::ResponseHandlerPtr& handler) {
    if (m_delegate) m_delegate->GetBankCacheSuccess(handler);
}

void BankServer::CurrenciesFailed(const SVCore::Utils::JsonTable&) {
    if (m_delegate) m_delegate->GetCurrenciesFail();
}

void BankServer::CurrenciesArrived(const Server::ResponseHandlerPtr& handler) {
    std::vector<std::shared_ptr<Currency>> currencies;
    // A null handler still counts as success and gives the delegate an empty list.
    if (handler) {
        const int32_t count = handler->GetNumHits();
        // The count must not be negative: -1 would become a huge size and reserve would throw.
        currencies.reserve(static_cast<std::size_t>(count));
        // Positions are kept: with three hits whose second has no record, the list has three
        // entries and the middle one is null, so receivers must check each pointer.
        for (int32_t i = 0; i < count; ++i) currencies.push_back(handler->GetHitFromIndex<Currency>(i));
    }
    if (m_delegate) m_delegate->GetCurrenciesSuccess(currencies);
}

}  // namespace SVServer::Requests
