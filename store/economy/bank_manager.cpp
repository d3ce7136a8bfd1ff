/*
 * Requests the bank and the currencies, keeps the latest bank answer and reads balances out of it
 * on demand. Fresh and cached answers land in the same handler, but only a fresh one is announced.
 */
#include "store/economy/bank_manager.h"

#include "backend/cache/response_object_handler.h"
#include "backend/services/bank/bank.h"
#include "store/events/market_events.h"

namespace SVMarket {

BankManager::BankManager() = default;

BankManager::~BankManager() {
    // Without this the event would keep calling a destroyed object; the flag skips it when
    // Initialise never ran.
    if (m_subscribed) SVServer::Events::ServerEvents::NewPlayer.Unsubscribe(this, &BankManager::HandleNewPlayer);
}

void BankManager::Initialise() {
    // Must exist before Request, which uses the pointer unchecked.
    m_bankServer = std::make_unique<SVServer::Requests::BankServer>(this);
    Request();
    SVServer::Events::ServerEvents::NewPlayer.Subscribe(this, &BankManager::HandleNewPlayer);
    m_subscribed = true;
}

void BankManager::Request() {
    m_bankServer->GetBank(0);
    m_bankServer->GetCurrencies();
}

void BankManager::HandleNewPlayer(const SVServer::Events::ServerEvents::PlayerPtr& player) {
    (void)player;
    Request();
}

int32_t BankManager::GetCurrencyBalance(const std::string& currencyCode) const {
    if (!m_responseObjectHandler) return 0;
    auto bank = m_responseObjectHandler->GetHitFromIndex<SVServer::Requests::Bank>(0);
    // The index lookup is tried first; the helper object stands in when it gives no bank.
    if (!bank) bank = m_responseObjectHandler->GetHelperObject<SVServer::Requests::Bank>();
    if (!bank) return 0;
    auto it = bank->balances.find(currencyCode);
    return it == bank->balances.end() ? 0 : it->second;
}

void BankManager::GetBankSuccess(const SVServer::Server::ResponseHandlerPtr& objHandler) {
    // Stored before the event, so listeners that read a balance see the new answer.
    m_responseObjectHandler = objHandler;
    MarketEvents::SendBankFetchedEvent();
}

void BankManager::GetBankCacheSuccess(const SVServer::Server::ResponseHandlerPtr& objHandler) {
    m_responseObjectHandler = objHandler;
}

void BankManager::GetCurrenciesSuccess(
    const std::vector<std::shared_ptr<SVServer::Requests::Currency>>& currencies) {
    // The currencies themselves are not kept; three entries send three events, an empty list none.
    for (std::size_t i = 0; i < currencies.size(); ++i) MarketEvents::SendEventCurrencyUpdate();
}

}  // namespace SVMarket
