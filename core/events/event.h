#pragma once
// The event template behind every event hub of the project.
//
// The handler list is an immutable vector behind a shared pointer; subscribe
// and unsubscribe build a new list and swap it in under a small mutex, so they
// are safe from any thread (a plain mutex rather than an atomic shared pointer,
// whose internal lock race detectors cannot see). A raise takes the list once,
// under the same mutex, and runs it outside it, as it stood when the
// raise began: handlers added or removed during a raise take effect from the
// next one. Handlers run in subscription order on the raising thread; an
// exception thrown by a handler is not caught here, it reaches the raiser and
// the handlers after it do not run.
//
// A handler is identified by its receiver and member function (or by a free
// function pointer), or by the token its subscription returned. Subscribing
// the same handler twice runs it twice; unsubscribing removes one copy (the
// latest); an unknown handler leaves the list unchanged.

#include <array>
#include <mutex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace SVCore::Events {

// Returned by every subscription; 0 is never issued.
struct EventToken {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const EventToken&) const = default;
};

namespace Detail {
uint64_t NextEventTokenId();
}

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    constexpr Event() noexcept = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // A callable identified only by the returned token.
    EventToken Subscribe(Handler handler) { return Add(Entry{{}, nullptr, nullptr, {}, std::move(handler)}); }

    // A member function of a receiver (the member may belong to a base class
    // of the receiver); unsubscribe with the same pair.
    template <typename R, typename C>
        requires std::is_base_of_v<C, R>
    EventToken Subscribe(R* receiver, void (C::*member)(Args...)) {
        C* target = receiver;
        return Add(Entry{{}, &typeid(C), target, KeyOf(member), [target, member](Args... args) {
                             (target->*member)(std::forward<Args>(args)...);
                         }});
    }

    // A free function; unsubscribe with the same pointer. (A template, so that
    // lambdas always take the callable overload above.)
    template <typename F>
        requires std::is_same_v<F, void(Args...)>
    EventToken Subscribe(F* function) {
        return Add(Entry{{}, &typeid(void), nullptr, KeyOf(function), function});
    }

    // Each answers true when a handler was removed.
    bool Unsubscribe(EventToken token) {
        return Remove([token](const Entry& e) { return e.token == token; });
    }
    template <typename R, typename C>
        requires std::is_base_of_v<C, R>
    bool Unsubscribe(R* receiver, void (C::*member)(Args...)) {
        const MemberKey key = KeyOf(member);
        const C* target = receiver;
        return Remove([&](const Entry& e) {
            return e.type != nullptr && *e.type == typeid(C) && e.receiver == target && e.member == key;
        });
    }
    template <typename F>
        requires std::is_same_v<F, void(Args...)>
    bool Unsubscribe(F* function) {
        const MemberKey key = KeyOf(function);
        return Remove([&](const Entry& e) {
            return e.type != nullptr && *e.type == typeid(void) && e.receiver == nullptr && e.member == key;
        });
    }
    // Every handler subscribed by this receiver, whatever its member.
    bool UnsubscribeAll(const void* receiver) {
        bool any = false;
        while (Remove([receiver](const Entry& e) { return e.receiver != nullptr && e.receiver == receiver; }))
            any = true;
        return any;
    }

    // Runs the handlers of the list as it stands now; nothing when empty.
    void Raise(Args... args) const {
        const std::shared_ptr<const List> list = Load();
        if (!list) return;
        for (const Entry& e : *list) e.handler(args...);
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

    std::size_t Count() const {
        const auto list = Load();
        return list ? list->size() : 0;
    }
    bool Empty() const { return Count() == 0; }
    // Drops every handler (test fixtures start from an empty hub).
    void Reset() {
        std::shared_ptr<const List> old;  // freed outside the lock
        std::lock_guard lock(m_mutex);
        old.swap(m_list);
    }

private:
    // Bytes of a member or function pointer; equal pointers give equal keys.
    using MemberKey = std::array<unsigned char, 2 * sizeof(void*)>;
    template <typename P>
    static MemberKey KeyOf(P pointer) {
        static_assert(sizeof(P) <= sizeof(MemberKey), "pointer too large for a handler key");
        MemberKey key{};
        std::memcpy(key.data(), &pointer, sizeof(P));
        return key;
    }

    struct Entry {
        EventToken token;
        const std::type_info* type;  // receiver type; typeid(void) for free functions; null for plain callables
        const void* receiver;
        MemberKey member;
        Handler handler;
    };
    using List = std::vector<Entry>;

    std::shared_ptr<const List> Load() const {
        std::lock_guard lock(m_mutex);
        return m_list;
    }

    EventToken Add(Entry entry) {
        entry.token = EventToken{Detail::NextEventTokenId()};
        const EventToken token = entry.token;
        std::shared_ptr<const List> old;  // freed outside the lock
        std::lock_guard lock(m_mutex);
        auto list = std::make_shared<List>();
        if (m_list) {
            list->reserve(m_list->size() + 1);
            *list = *m_list;
        }
        list->push_back(std::move(entry));
        old = std::exchange(m_list, std::move(list));
        return token;
    }

    template <typename Match>
    bool Remove(Match match) {
        std::shared_ptr<const List> old;  // freed outside the lock
        std::lock_guard lock(m_mutex);
        if (!m_list) return false;
        const List& current = *m_list;
        std::ptrdiff_t found = -1;
        for (std::size_t i = current.size(); i-- > 0;)
            if (match(current[i])) {
                found = static_cast<std::ptrdiff_t>(i);
                break;
            }
        if (found < 0) return false;  // unknown handler: the list stays as it is
        std::shared_ptr<const List> next;
        if (current.size() > 1) {
            auto list = std::make_shared<List>();
            list->reserve(current.size() - 1);
            for (std::size_t i = 0; i < current.size(); ++i)
                if (static_cast<std::ptrdiff_t>(i) != found) list->push_back(current[i]);
            next = std::move(list);
        }
        old = std::exchange(m_list, std::move(next));
        return true;
    }

    mutable std::mutex m_mutex;
    std::shared_ptr<const List> m_list;
};

}  // namespace SVCore::Events
