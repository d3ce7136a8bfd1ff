#pragma once
// The platform's in-app purchase service as a stand-in: a store listing of
// the products asked for, purchase dialogs whose answer a test (or the game's
// script) sets, and completions that stay unconfirmed until the game confirms
// them, so that one the game never booked comes back at the next Initialise.
//
// Answers are never delivered inside the call that asks: they are queued with
// a scripted delay (platform clock, ms) and delivered by Update(), which the
// store calls once per frame. Initialise drops answers queued for an earlier
// run of the game and then, besides the listing, delivers every unconfirmed
// completion again, completes deferred purchases (unless scripted never to)
// and reports refunds of non-consumables.
//
// State: the transactions live in "purchase_service.state" in the persistent
// data directory, rewritten atomically after every change; every call is
// recorded (Calls()) and appended to the stand-ins' call log. A state file
// that does not read is set aside as "<file>.damaged" and a new one begun.
// The class-wide script and read-back reset in the device scope; the state
// file stays (it is the platform's). Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class PurchaseService {
public:
    static constexpr const char* STATE_FILE_NAME = "purchase_service.state";

    // One product of the store listing.
    struct ListedProduct {
        std::string productId;
        bool available = true;
        std::string localizedPrice;   // price text as the store shows it
        std::string isoCurrencyCode;  // "USD"
        double price = 0.0;           // decimal price
        bool operator==(const ListedProduct&) const = default;
    };

    enum class TransactionState {
        Pending,    // deferred: the player has not paid yet
        Purchased,  // paid; the game has not confirmed it
        Confirmed,  // the game booked it
        Refunded,   // paid back; the refund is reported at the next Initialise
    };
    struct Transaction {
        std::string id;
        std::string productId;
        TransactionState state = TransactionState::Pending;
        int32_t deliveries = 0;     // completions delivered to the game
        int32_t confirmations = 0;  // confirmations received
        bool refundReported = false;
        bool operator==(const Transaction&) const = default;
    };

    // What the game hears. Called from Update() only.
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnProductsListed(const std::vector<ListedProduct>& products) = 0;
        virtual void OnPurchaseCompleted(const std::string& productId, const std::string& transactionId) = 0;
        virtual void OnPurchaseFailed(const std::string& productId, const std::string& reason) = 0;
        virtual void OnPurchaseRefunded(const std::string& productId, const std::string& transactionId) = 0;
    };

    // The player's answer in the purchase dialog.
    enum class DialogAnswer { Approve, Decline, Defer };

    // ---- the game's calls ----
    // The listener stays until replaced or cleared (nullptr); it must outlive its registration.
    static void SetListener(IListener* listener);
    static void Initialise(const std::vector<std::string>& nonConsumable, const std::vector<std::string>& consumable,
                           const std::vector<std::string>& subscription);
    static void Purchase(const std::string& productId);
    // The game has booked the transaction; an unknown id is recorded and ignored.
    static void ConfirmTransaction(const std::string& transactionId);
    // Delivers the answers that are due.
    static void Update();

    // ---- scripting ----
    // The answer of every later purchase dialog (Approve by default).
    static void SetDialogAnswer(DialogAnswer answer);
    static DialogAnswer GetDialogAnswer();
    // Parses "approve", "decline" or "defer".
    static std::optional<DialogAnswer> ParseDialogAnswer(std::string_view text);
    // The listing of one product (default: available, "$0.99", "USD", 0.99).
    static void SetListing(ListedProduct product);
    // Leaves the product out of the listing altogether.
    static void SetUnlisted(const std::string& productId);
    static void SetListingDelayMillis(int64_t delay);
    static void SetPurchaseDelayMillis(int64_t delay);
    // The next completion names this product instead of the one bought.
    static void SetNextCompletionProduct(const std::string& productId);
    // Declined dialogs fail with this reason ("UserCancelled" by default).
    static void SetFailureReason(std::string reason);
    // Deferred purchases are never completed (by default they complete at the next Initialise).
    static void SetDeferredNeverComplete(bool never);
    // Completes the deferred purchases now (delivered after the purchase delay).
    static void CompleteDeferred();
    // Refunds a paid transaction (reported at the next Initialise for a non-consumable).
    static bool Refund(const std::string& transactionId);

    // ---- read-back ----
    // "Initialise", "Purchase <id>", "ConfirmTransaction <id>", in call order.
    static std::vector<std::string> Calls();
    static std::vector<Transaction> Transactions();
    static std::string StatePath();
    static const char* StateName(TransactionState state);
    // Reading and writing of the state file (fuzzed); none when it does not read.
    struct State {
        int64_t nextTransaction = 1;
        std::vector<Transaction> transactions;
        std::vector<std::string> nonConsumables;
    };
    static std::optional<State> ParseState(std::string_view text);
    static std::string FormatState(const State& state);

    static void Reset();
};

}  // namespace Platform
