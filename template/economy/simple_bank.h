#pragma once
// SimpleBank: the game's one soft-currency balance (whole coins), saved under
// "simple_bank_money" and changed only here. Every change saves the balance
// and raises MoneyValueChanged with it.
//
// The balance never goes below 0 and never wraps: AddMoney with a negative
// amount lowers it at most to 0, sums stop at the 64-bit maximum. A negative
// cost is refused (Purchase false, CanAfford false, an error logged). Adding
// 0, a negative amount or adding without a context writes no currency record
// but still saves and raises. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "core/events/event.h"
#include "core/utils/mono_singleton.h"
#include "platform/reset_hooks.h"

class SimpleBank : public SVCore::Utils::MonoSingleton<SimpleBank> {
public:
    static constexpr const char* MONEY_KEY = "simple_bank_money";
    static constexpr const char* CONTEXT_OVERRIDE = "override";
    static constexpr const char* CONTEXT_PURCHASE = "purchase";

    // Listeners add and remove their handlers directly; raised with the new balance.
    static inline SVCore::Events::Event<int64_t> MoneyValueChanged;

    int64_t Money() const { return m_money; }

    void AddMoney(int64_t money, const std::optional<std::string>& context);
    // A negative balance is taken as 0.
    void OverrideMoney(int64_t money);
    bool Purchase(int64_t cost);
    bool CanAfford(int64_t cost) const;

    static void ResetEvents() { MoneyValueChanged.Reset(); }
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &SimpleBank::ResetEvents);

protected:
    // Loads the saved balance (a negative one as 0) and raises MoneyValueChanged.
    void Init() override;

private:
    void SaveAndRaise();
    static void Record(int64_t adjustment, int64_t balance, const std::string& context);

    int64_t m_money = 0;
};
