#pragma once
// Base of every request service (BankServer, LevelServer, ...). A service is
// owned by one manager of another module, builds the options and cache search
// of its requests, hands them to a request builder and reports every outcome
// to its manager through its nested IDelegate.
//
// Each service gets a request group id that is unique in the run: its full
// class name followed by the number of services constructed before it
// ("SVServer.Requests.BankServer0" for the first). The queue files the
// service's callbacks under that id. The counter only grows during a run; the
// engine reset of the tests starts it again at 0.
//
// The queue may call a request's callbacks long after the request was made;
// a service binds them with Bind, so that an answer arriving after the
// service (and its manager) are gone is dropped instead of reaching them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace SVServer::Requests {

class BaseServer {
public:
    virtual ~BaseServer() = default;
    BaseServer(const BaseServer&) = delete;
    BaseServer& operator=(const BaseServer&) = delete;

    const std::string& GetRequestGroup() const { return m_requestGroupId; }
    // Does nothing: no service withdraws its requests.
    void CancelRequests() {}

    // Services constructed so far in this run.
    static int32_t InstanceCount() { return s_instanceId; }

protected:
    // `className`: the service's full class name, e.g. Engine::TypeName<BankServer>().
    explicit BaseServer(const std::string& className);

    // A callback that calls `method` on this service while it exists and
    // does nothing afterwards.
    template <class S, class... Args>
    std::function<void(Args...)> Bind(void (S::*method)(Args...)) {
        static_assert(std::is_base_of_v<BaseServer, S>, "Bind takes a method of the service");
        S* self = static_cast<S*>(this);
        return [alive = std::weak_ptr<const bool>(m_alive), self, method](Args... args) {
            if (alive.expired()) return;
            (self->*method)(std::forward<Args>(args)...);
        };
    }

private:
    static void EnsureResetHook();

    std::string m_requestGroupId;
    // Expires with the service; the callbacks made by Bind watch it.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);

    static inline int32_t s_instanceId = 0;
    static inline bool s_resetHookAdded = false;
};

}  // namespace SVServer::Requests
