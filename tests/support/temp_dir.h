#pragma once
// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.

#include <string>
#include <string_view>

namespace TestSupport {

class TempDir {
public:
    explicit TempDir(std::string_view prefix = "heist-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Path of `name` inside the directory (not created).
    std::string File(std::string_view name) const;

private:
    std::string m_path;
};

}  // namespace TestSupport
