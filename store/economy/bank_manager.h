#pragma once
// The player's bank (currency code -> balance) as the back end last reported
// it. Asks for the bank and the currencies at start and again for a new
// player. It never writes balances: changes go through the ledger, whose
// pending sums the market manager adds on top. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/events/server_events.h"
#include "backend/services/bank/bank_server.h"

namespace SVMarket {

class BankManager : public SVServer::Requests::BankServer::IDelegate {
public:
    BankManager();
    ~BankManager() override;
    BankManager(const BankManager&) = delete;
    BankManager& operator=(const BankManager&) = delete;

    void Initialise();
    // The back end's balance of the code; 0 without an answer, record or entry.
    int32_t GetCurrencyBalance(const std::string& currencyCode) const;
    bool HasBank() const { return m_responseObjectHandler != nullptr; }

    void GetBankSuccess(const SVServer::Server::ResponseHandlerPtr& objHandler) override;
    void GetBankCacheSuccess(const SVServer::Server::ResponseHandlerPtr& objHandler) override;
    void GetBankFail() override {}
    void GetCurrenciesSuccess(const std::vector<std::shared_ptr<SVServer::Requests::Currency>>& currencies) override;
    void GetCurrenciesFail() override {}

private:
    void HandleNewPlayer(const SVServer::Events::ServerEvents::PlayerPtr& player);
    void Request();

    std::unique_ptr<SVServer::Requests::BankServer> m_bankServer;
    SVServer::Server::ResponseHandlerPtr m_responseObjectHandler;
    bool m_subscribed = false;
};

}  // namespace SVMarket
