#pragma once
// Header table of the back end's HTTP requests and responses: values listed
// under the lower-cased, trimmed header name, in the order they were added.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace HTTP {

class HeaderTable {
public:
    // Appends the trimmed value under the normalised name.
    void AddHeader(std::string_view name, std::string_view value);
    // Replaces every value under the name with this one.
    void SetHeader(std::string_view name, std::string_view value);
    // First value under the name; the empty text when there is none.
    std::string GetHeader(std::string_view name) const;
    // One "name: value" line per stored value, names in sorted order.
    std::vector<std::string> GetHeaders() const;
    // The list under the name, created empty when missing.
    std::vector<std::string>& GetHeaders(std::string_view name);

    const std::map<std::string, std::vector<std::string>>& Entries() const { return m_entries; }

    // Lower-cased and trimmed of blanks (space, tab, CR, LF).
    static std::string NormaliseName(std::string_view name);
    static std::string Trim(std::string_view text);

private:
    std::map<std::string, std::vector<std::string>> m_entries;
};

}  // namespace HTTP
