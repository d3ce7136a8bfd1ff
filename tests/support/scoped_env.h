#pragma once
// Saves the named environment variables and puts them back (set or unset) when
// it goes away, so a test may change them freely.

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* current = std::getenv(name);
            m_saved.emplace_back(name, current ? std::optional<std::string>(current) : std::nullopt);
        }
    }
    ~ScopedEnv() {
        for (auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

}  // namespace TestSupport
