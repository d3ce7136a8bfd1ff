/*
 * Creates a uniquely named directory through mkdtemp and removes its tree on destruction.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace TestSupport {

TempDir::TempDir(std::string_view prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp writes the final name over the X characters, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    m_path = buffer.data();
}

TempDir::~TempDir() {
    std::error_code error;
    // The error-code form reports file errors without throwing from the destructor.
    std::filesystem::remove_all(m_path, error);
}

std::string TempDir::File(std::string_view name) const { return m_path + "/" + std::string(name); }

}  // namespace TestSupport
