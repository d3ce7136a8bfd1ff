#pragma once
// A small built-in table of cultures: names such as "en", "en-GB", "zh-Hans",
// "sr-Latn-RS", whether each is neutral (a language without a region) and
// its parent, with the native name of every neutral culture and the number
// separators of every culture. Enough to name the languages of installed
// keyboards and to write numbers; names outside the table fail.

#include <optional>
#include <string>
#include <string_view>

#include "core/text/number_format.h"

namespace SVCore {

class CultureInfo {
public:
    // The culture of that name (letters compared without case, "-" between
    // parts), or none when the table does not know it.
    static std::optional<CultureInfo> GetCultureInfo(std::string_view name);
    // The device's culture: its language and region, else its language
    // alone, else the invariant culture (empty name, "," and ".").
    static CultureInfo CurrentCulture();

    // The name in its canonical case ("en-GB", "zh-Hant").
    const std::string& Name() const { return m_name; }
    // The language's own name for a neutral culture ("Deutsch"); for a
    // specific culture the parent's followed by the region code in brackets.
    const std::string& NativeName() const { return m_nativeName; }
    bool IsNeutralCulture() const { return m_neutral; }
    // The parent culture: the neutral one of a specific culture ("en" of
    // "en-GB"); a neutral culture's parent is its more general neutral
    // ("zh" of "zh-Hant") or the invariant culture (empty name).
    CultureInfo Parent() const;
    // Between groups of three digits ("," in "12,345"; "." for "de", a
    // no-break space for "fr"), and before decimals.
    const std::string& NumberGroupSeparator() const { return m_groupSeparator; }
    const std::string& NumberDecimalSeparator() const { return m_decimalSeparator; }
    Utils::NumberFormat::Symbols NumberSymbols() const { return {m_groupSeparator, m_decimalSeparator}; }

private:
    CultureInfo(std::string name, std::string nativeName, bool neutral, std::string parentName,
                std::string groupSeparator = ",", std::string decimalSeparator = ".")
        : m_name(std::move(name)), m_nativeName(std::move(nativeName)), m_neutral(neutral),
          m_parentName(std::move(parentName)), m_groupSeparator(std::move(groupSeparator)),
          m_decimalSeparator(std::move(decimalSeparator)) {}

    std::string m_name;
    std::string m_nativeName;
    bool m_neutral = false;
    std::string m_parentName;
    std::string m_groupSeparator;
    std::string m_decimalSeparator;
};

}  // namespace SVCore
