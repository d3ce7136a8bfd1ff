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

#include <cstdint>
#include <string>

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

private:
    static void EnsureResetHook();

    std::string m_requestGroupId;

    static inline int32_t s_instanceId = 0;
    static inline bool s_resetHookAdded = false;
};

}  // namespace SVServer::Requests
