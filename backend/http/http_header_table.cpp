/*
 * Stores header values in lists keyed by a normalised name, so "Content-Type" and " content-type "
 * reach the same entry. AddHeader and SetHeader also trim the value before storing it.
 */
#include "backend/http/http_header_table.h"

#include <cctype>

namespace HTTP {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

// Two offsets close in from both ends: " a b " gives begin 1 and end 4, hence "a b". Text of
// blanks alone ends with begin equal to end and gives the empty string.
std::string HeaderTable::Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string HeaderTable::NormaliseName(std::string_view name) {
    std::string out = Trim(name);
    // std::tolower is undefined for negative values, which a plain char can hold, hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void HeaderTable::AddHeader(std::string_view name, std::string_view value) {
    m_entries[NormaliseName(name)].push_back(Trim(value));
}

void HeaderTable::SetHeader(std::string_view name, std::string_view value) {
    auto& list = m_entries[NormaliseName(name)];
    list.clear();
    list.push_back(Trim(value));
}

std::string HeaderTable::GetHeader(std::string_view name) const {
    auto it = m_entries.find(NormaliseName(name));
    // An entry may exist with an empty list, because the GetHeaders that takes a name creates one.
    if (it == m_entries.end() || it->second.empty()) return {};
    return it->second.front();
}

std::vector<std::string> HeaderTable::GetHeaders() const {
    std::vector<std::string> lines;
    for (const auto& [name, values] : m_entries)
        for (const auto& value : values) lines.push_back(name + ": " + value);
    return lines;
}

std::vector<std::string>& HeaderTable::GetHeaders(std::string_view name) { return m_entries[NormaliseName(name)]; }

}  // namespace HTTP
