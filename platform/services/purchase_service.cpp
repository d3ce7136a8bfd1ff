/*
 * Plays the store's side of in-app purchases: calls queue answers, and Update hands the due ones
 * to the registered listener. Initialise has to come first, because it fills the set of products
 * that Purchase accepts. An approved purchase becomes a stored transaction and a queued
 * completion; ConfirmTransaction settles it, otherwise the next Initialise queues it again.
 * Script, queue, listener and cached state share one Runtime object, while the transactions are
 * also written to disk and so outlast a Reset.
 */
#include "platform/services/purchase_service.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "platform/clock.h"
#include "platform/codec/line_escape.h"
#include "platform/reset_hooks.h"
#include "platform/services/service_call_log.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"

namespace Platform {

namespace {

constexpr const char* SERVICE = "purchases";
constexpr const char* HEADER = "purchase-service 1";
constexpr std::size_t MAX_STATE_BYTES = 4 * 1024 * 1024;

struct QueuedAnswer {
    enum class Kind { Listing, Completion, Failure, Refund } kind;
    int64_t due = 0;
    std::vector<PurchaseService::ListedProduct> listing;
    std::string productId;
    std::string transactionId;
    std::string reason;
};

struct Script {
    PurchaseService::DialogAnswer answer = PurchaseService::DialogAnswer::Approve;
    std::map<std::string, PurchaseService::ListedProduct> listings;
    std::set<std::string> unlisted;
    int64_t listingDelay = 0;
    int64_t purchaseDelay = 0;
    // Used up by the first purchase that creates a transaction, deferred or not; a declined or
    // unavailable one leaves it in place.
    std::optional<std::string> nextCompletionProduct;
    std::string failureReason = "UserCancelled";
    bool deferredNever = false;
};

struct Runtime {
    PurchaseService::IListener* listener = nullptr;
    Script script;
    std::vector<std::string> calls;
    std::vector<QueuedAnswer> queue;
    // The products of the last listing that can be bought.
    std::set<std::string> purchasable;
    // The state as loaded for `stateRoot`.
    std::optional<PurchaseService::State> state;
    std::string stateRoot;
};

Runtime& R() {
    static Runtime runtime;
    return runtime;
}

void Record(std::string call) {
    ServiceCallLog::Append(SERVICE, call);
    R().calls.push_back(std::move(call));
}

std::optional<PurchaseService::TransactionState> StateFromName(std::string_view name) {
    using S = PurchaseService::TransactionState;
    // Reuses StateName so that reading and writing share one set of words; an unknown word gives
    // none, which makes ParseState reject the file.
    for (S s : {S::Pending, S::Purchased, S::Confirmed, S::Refunded})
        if (name == PurchaseService::StateName(s)) return s;
    return std::nullopt;
}

std::optional<int64_t> NumberOf(std::string_view text) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Demands that the whole field is a number from 0 up: "12" gives 12, while an empty field,
    // "12x", "-1" and a value beyond int64_t give none.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// Splits at tabs and keeps empty fields, so a trailing tab adds an empty last one. An empty line
// still gives one field, which lets the caller read f[0] unchecked. The views point into the
// line's text.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return fields;
}

// Reads the file once per data root and then answers from memory. The reference, and pointers into
// its transactions, hold only until the root changes, Reset runs or the vector grows.
PurchaseService::State& LoadedState() {
    Runtime& r = R();
    const std::string root = DataRoot::PersistentDataPath();
    if (r.state && r.stateRoot == root) return *r.state;
    r.stateRoot = root;
    const std::string path = PurchaseService::StatePath();
    std::optional<PurchaseService::State> loaded;
    if (FileSystem::Exists(path)) {
        if (auto text = FileSystem::ReadTextFile(path, MAX_STATE_BYTES)) loaded = PurchaseService::ParseState(*text);
        // Reached when the text does not parse, when ReadTextFile gives nothing, and for an empty
        // file, which lacks the header. A missing file just starts an empty state.
        if (!loaded) {
            // Kept for a person to read; a new state begins.
            std::rename(path.c_str(), (path + ".damaged").c_str());
            std::fprintf(stderr, "purchase service: state file %s does not read; set aside\n", path.c_str());
        }
    }
    r.state = loaded.value_or(PurchaseService::State{});
    return *r.state;
}

void SaveState() {
    const std::string text = PurchaseService::FormatState(LoadedState());
    FileSystem::CreateDirectories(DataRoot::PersistentDataPath());
    if (!FileSystem::WriteFileAtomic(PurchaseService::StatePath(), std::string_view(text), 0600))
        std::fprintf(stderr, "purchase service: cannot write %s\n", PurchaseService::StatePath().c_str());
}

PurchaseService::Transaction* Find(const std::string& id) {
    for (auto& t : LoadedState().transactions)
        if (t.id == id) return &t;
    return nullptr;
}

// Sets the due time from the clock at the moment of queueing, so a delay changed later leaves
// waiting answers alone. A negative delay counts as 0.
void Queue(QueuedAnswer answer, int64_t delay) {
    answer.due = Clock::NowMillis() + std::max<int64_t>(0, delay);
    R().queue.push_back(std::move(answer));
}

void QueueCompletion(PurchaseService::Transaction& t) {
    QueuedAnswer a{QueuedAnswer::Kind::Completion, 0, {}, t.productId, t.id, {}};
    Queue(std::move(a), R().script.purchaseDelay);
}

bool IsNonConsumable(const std::string& productId) {
    const auto& list = LoadedState().nonConsumables;
    return std::find(list.begin(), list.end(), productId) != list.end();
}

}  // namespace

const char* PurchaseService::StateName(TransactionState state) {
    switch (state) {
        case TransactionState::Pending: return "pending";
        case TransactionState::Purchased: return "purchased";
        case TransactionState::Confirmed: return "confirmed";
        case TransactionState::Refunded: return "refunded";
    }
    return "pending";
}

std::string PurchaseService::StatePath() {
    return FileSystem::Join(DataRoot::PersistentDataPath(), STATE_FILE_NAME);
}

// Ids are escaped because a raw tab or newline would be taken for a field or line end. A purchase
// delivered twice and not yet confirmed gives the fields transaction, T1, gems, purchased, 2, 0,
// 0.
std::string PurchaseService::FormatState(const State& state) {
    std::string out = std::string(HEADER) + "\n";
    out += "next\t" + std::to_string(state.nextTransaction) + "\n";
    for (const std::string& id : state.nonConsumables) out += "non-consumable\t" + LineEscape::Escape(id) + "\n";
    for (const Transaction& t : state.transactions) {
        out += "transaction\t" + LineEscape::Escape(t.id) + "\t" + LineEscape::Escape(t.productId) + "\t" +
               StateName(t.state) + "\t" + std::to_string(t.deliveries) + "\t" + std::to_string(t.confirmations) +
               "\t" + (t.refundReported ? "1" : "0") + "\n";
    }
    return out;
}

// Accepts the text as a whole or not at all: an unknown record, a wrong field count or a blank
// line gives none.
std::optional<PurchaseService::State> PurchaseService::ParseState(std::string_view text) {
    State state;
    bool header = false;
    std::set<std::string> ids;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        if (nl == std::string_view::npos) return std::nullopt;  // a torn last line
        const std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl + 1);
        if (!header) {
            if (line != HEADER) return std::nullopt;
            header = true;
            continue;
        }
        const auto f = Fields(line);
        if (f[0] == "next" && f.size() == 2) {
            auto n = NumberOf(f[1]);
            if (!n || *n < 1) return std::nullopt;
            state.nextTransaction = *n;
        } else if (f[0] == "non-consumable" && f.size() == 2) {
            auto id = LineEscape::Unescape(f[1]);
            if (!id) return std::nullopt;
            state.nonConsumables.push_back(std::move(*id));
        } else if (f[0] == "transaction" && f.size() == 7) {
            Transaction t;
            auto id = LineEscape::Unescape(f[1]);
            auto product = LineEscape::Unescape(f[2]);
            auto s = StateFromName(f[3]);
            auto deliveries = NumberOf(f[4]);
            auto confirmations = NumberOf(f[5]);
            if (!id || id->empty() || !product || !s || !deliveries || !confirmations || *deliveries > INT32_MAX ||
                *confirmations > INT32_MAX || (f[6] != "0" && f[6] != "1"))
                return std::nullopt;
            // Find stops at the first match, so a second transaction with the same id could never
            // be confirmed or refunded. The set gets a copy because the id is moved just after.
            if (!ids.insert(*id).second) return std::nullopt;
            t.id = std::move(*id);
            t.productId = std::move(*product);
            t.state = *s;
            t.deliveries = static_cast<int32_t>(*deliveries);
            t.confirmations = static_cast<int32_t>(*confirmations);
            t.refundReported = f[6] == "1";
            state.transactions.push_back(std::move(t));
        } else {
            return std::nullopt;
        }
    }
    if (!header) return std::nullopt;
    return state;
}

// ---- the game's calls ----

void PurchaseService::SetListener(IListener* listener) {
    // Answers meant for a game that went away are gone with it; what it never
    // confirmed comes back at the next Initialise.
    if (!listener) R().queue.clear();
    R().listener = listener;
}

// Queues refunds, the listing and unconfirmed completions in that order, which equal delays keep
// at delivery. With a listing delay of 500 and a purchase delay of 0, completions can arrive
// before the listing.
void PurchaseService::Initialise(const std::vector<std::string>& nonConsumable,
                                 const std::vector<std::string>& consumable,
                                 const std::vector<std::string>& subscription) {
    Runtime& r = R();
    Record("Initialise " + std::to_string(nonConsumable.size()) + " " + std::to_string(consumable.size()) + " " +
           std::to_string(subscription.size()));
    State& state = LoadedState();
    // Ids are only added, so a product once given as non-consumable keeps counting as one in later
    // runs through the saved state.
    for (const std::string& id : nonConsumable)
        if (!IsNonConsumable(id)) state.nonConsumables.push_back(id);

    // Refunds first, so that the listing finds ownership as it now is.
    for (Transaction& t : state.transactions) {
        if (t.state == TransactionState::Refunded && !t.refundReported && IsNonConsumable(t.productId)) {
            QueuedAnswer a{QueuedAnswer::Kind::Refund, 0, {}, t.productId, t.id, {}};
            Queue(std::move(a), r.script.listingDelay);
            // Saved below, so that a later Initialise does not queue the same refund again.
            t.refundReported = true;
        }
    }

    QueuedAnswer listing{QueuedAnswer::Kind::Listing, 0, {}, {}, {}, {}};
    // Purchase works from this set as soon as Initialise returns, even while the listing still
    // waits in the queue.
    r.purchasable.clear();
    for (const auto* list : {&nonConsumable, &consumable, &subscription}) {
        for (const std::string& id : *list) {
            if (r.script.unlisted.count(id)) continue;
            auto it = r.script.listings.find(id);
            ListedProduct p = it != r.script.listings.end() ? it->second : ListedProduct{id, true, "$0.99", "USD", 0.99};
            p.productId = id;
            if (p.available) r.purchasable.insert(id);
            listing.listing.push_back(std::move(p));
        }
    }
    Queue(std::move(listing), r.script.listingDelay);

    for (Transaction& t : state.transactions) {
        // A deferred purchase turns into a paid one here and goes on to the completion below; with
        // deferredNever it stays Pending and is skipped.
        if (t.state == TransactionState::Pending && !r.script.deferredNever) t.state = TransactionState::Purchased;
        if (t.state != TransactionState::Purchased) continue;
        // A completion may still be waiting, for example from a Purchase just before a second
        // Initialise; queueing another would deliver the transaction twice.
        const bool queued = std::any_of(r.queue.begin(), r.queue.end(), [&](const QueuedAnswer& a) {
            return a.kind == QueuedAnswer::Kind::Completion && a.transactionId == t.id;
        });
        if (!queued) QueueCompletion(t);
    }
    SaveState();
}

// Refusals come back as queued failures and create no transaction, so they use up no id.
void PurchaseService::Purchase(const std::string& productId) {
    Runtime& r = R();
    Record("Purchase " + productId);
    if (!r.purchasable.count(productId)) {
        QueuedAnswer a{QueuedAnswer::Kind::Failure, 0, {}, productId, {}, "ProductUnavailable"};
        Queue(std::move(a), r.script.purchaseDelay);
        return;
    }
    if (r.script.answer == DialogAnswer::Decline) {
        QueuedAnswer a{QueuedAnswer::Kind::Failure, 0, {}, productId, {}, r.script.failureReason};
        Queue(std::move(a), r.script.purchaseDelay);
        return;
    }
    State& state = LoadedState();
    Transaction t;
    // With nextTransaction at 1 this gives "T1" and leaves 2. The counter is saved with the
    // transaction, so numbering goes on after a restart.
    t.id = "T" + std::to_string(state.nextTransaction++);
    t.productId = r.script.nextCompletionProduct.value_or(productId);
    r.script.nextCompletionProduct.reset();
    t.state = r.script.answer == DialogAnswer::Defer ? TransactionState::Pending : TransactionState::Purchased;
    state.transactions.push_back(t);
    // Paid (or deferred) before anything reaches the game.
    SaveState();
    if (t.state == TransactionState::Purchased) QueueCompletion(state.transactions.back());
}

// Each confirmation of a known id is counted, but only Purchased moves to Confirmed; a pending or
// refunded transaction keeps its state.
void PurchaseService::ConfirmTransaction(const std::string& transactionId) {
    Record("ConfirmTransaction " + transactionId);
    Transaction* t = Find(transactionId);
    if (!t) return;
    t->confirmations += 1;
    if (t->state == TransactionState::Purchased) t->state = TransactionState::Confirmed;
    SaveState();
}

void PurchaseService::Update() {
    Runtime& r = R();
    const int64_t now = Clock::NowMillis();
    // Delivered in queue order; a listener may queue more meanwhile.
    std::vector<QueuedAnswer> due;
    // Moves the answers still waiting to the front and the due ones behind them, each group in its
    // old order. At time 10, due times 5, 20, 10 become 20, 5, 10, and the last two are delivered.
    auto split = std::stable_partition(r.queue.begin(), r.queue.end(),
                                       [now](const QueuedAnswer& a) { return a.due > now; });
    // Taken out of the queue before any callback runs, because a listener that calls Purchase
    // appends to the queue and would invalidate iterators into it. What it adds waits for the next
    // Update, even with no delay.
    std::move(split, r.queue.end(), std::back_inserter(due));
    r.queue.erase(split, r.queue.end());
    bool changed = false;
    for (QueuedAnswer& a : due) {
        // Read again for each answer, since a callback may replace or clear the listener.
        IListener* listener = r.listener;
        switch (a.kind) {
            case QueuedAnswer::Kind::Listing:
                if (listener) listener->OnProductsListed(a.listing);
                break;
            case QueuedAnswer::Kind::Completion:
                if (Transaction* t = Find(a.transactionId)) {
                    if (t->state != TransactionState::Purchased) break;  // confirmed or refunded meanwhile
                    // Counted before the callback, which may confirm the transaction or grow the
                    // vector that t points into; t is not used afterwards.
                    t->deliveries += 1;
                    changed = true;
                }
                if (listener) listener->OnPurchaseCompleted(a.productId, a.transactionId);
                break;
            case QueuedAnswer::Kind::Failure:
                if (listener) listener->OnPurchaseFailed(a.productId, a.reason);
                break;
            case QueuedAnswer::Kind::Refund:
                if (listener) listener->OnPurchaseRefunded(a.productId, a.transactionId);
                break;
        }
    }
    if (changed) SaveState();
}

// ---- scripting ----

void PurchaseService::SetDialogAnswer(DialogAnswer answer) { R().script.answer = answer; }
PurchaseService::DialogAnswer PurchaseService::GetDialogAnswer() { return R().script.answer; }

std::optional<PurchaseService::DialogAnswer> PurchaseService::ParseDialogAnswer(std::string_view text) {
    if (text == "approve") return DialogAnswer::Approve;
    if (text == "decline") return DialogAnswer::Decline;
    if (text == "defer") return DialogAnswer::Defer;
    return std::nullopt;
}

// Also undoes SetUnlisted for the product. The next Initialise picks the new listing up.
void PurchaseService::SetListing(ListedProduct product) {
    R().script.unlisted.erase(product.productId);
    std::string id = product.productId;
    R().script.listings[id] = std::move(product);
}
void PurchaseService::SetUnlisted(const std::string& productId) { R().script.unlisted.insert(productId); }
void PurchaseService::SetListingDelayMillis(int64_t delay) { R().script.listingDelay = delay; }
void PurchaseService::SetPurchaseDelayMillis(int64_t delay) { R().script.purchaseDelay = delay; }
void PurchaseService::SetNextCompletionProduct(const std::string& productId) {
    R().script.nextCompletionProduct = productId;
}
void PurchaseService::SetFailureReason(std::string reason) { R().script.failureReason = std::move(reason); }
void PurchaseService::SetDeferredNeverComplete(bool never) { R().script.deferredNever = never; }

// Works even when deferredNever is set, which only Initialise looks at. The state must be
// Purchased, or Update would drop the queued completion.
void PurchaseService::CompleteDeferred() {
    bool changed = false;
    for (Transaction& t : LoadedState().transactions) {
        if (t.state != TransactionState::Pending) continue;
        t.state = TransactionState::Purchased;
        QueueCompletion(t);
        changed = true;
    }
    if (changed) SaveState();
}

// Only changes the stored state and queues nothing. A completion still waiting is then dropped by
// Update. Unknown, pending and already refunded transactions give false.
bool PurchaseService::Refund(const std::string& transactionId) {
    Transaction* t = Find(transactionId);
    if (!t || (t->state != TransactionState::Purchased && t->state != TransactionState::Confirmed)) return false;
    t->state = TransactionState::Refunded;
    SaveState();
    return true;
}

// ---- read-back ----

std::vector<std::string> PurchaseService::Calls() { return R().calls; }
std::vector<PurchaseService::Transaction> PurchaseService::Transactions() { return LoadedState().transactions; }

// The listener and the cached state go too, so the next use reads the state file again.
void PurchaseService::Reset() { R() = Runtime{}; }

namespace {
[[maybe_unused]] const bool s_resetRegistered = ResetHooks::Add(ResetHooks::Scope::Device, &PurchaseService::Reset);
}

}  // namespace Platform
