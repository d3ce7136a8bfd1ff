#pragma once
// The loopback back end's ledger (POST partial-online-data), as a real back
// end keeps it: each (player, mutation index) is applied once, balances are
// kept across uploads (starting from the player's fixture records "bank" and
// "inventory"), and the answer names the highest index applied for the
// player. A test can have it answer a given index instead (another device of
// the same player uploaded further). Uploads are checked strictly; a broken
// one is answered 400 and applies nothing.
//
// The state lives per back end and player; Forget drops a back end's state.
// Safe from any thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

class LoopbackBackend;

class LoopbackLedger {
public:
    struct Applied {
        int64_t index = 0;
        bool bank = true;  // false: inventory
        std::string key;
        int64_t amount = 0;
        bool operator==(const Applied&) const = default;
    };

    // Later answers for the player name `index` (none: the highest applied again).
    static void AnswerIndex(const LoopbackBackend& backend, const std::string& playerId, std::optional<int64_t> index);
    // The changes applied for the player, in the order applied.
    static std::vector<Applied> AppliedChanges(const LoopbackBackend& backend, const std::string& playerId);
    // The amounts applied per key (without the fixture records' balances).
    static std::map<std::string, int64_t> AppliedSums(const LoopbackBackend& backend, const std::string& playerId,
                                                      bool bank);
    static void Forget(const LoopbackBackend& backend);
};

}  // namespace TestSupport
