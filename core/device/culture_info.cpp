/*
 * Expands compact constant tables into a full list of cultures and answers lookups from it.
 * BuildTable makes one entry for each neutral culture, one for each of its regions and one for
 * each alias, resolving number separators on the way. The list is built on first use and then
 * shared unchanged by all lookups. GetCultureInfo is the one way in: CurrentCulture and Parent go
 * through it and fall back to the invariant culture when it finds nothing.
 */
#include "core/device/culture_info.h"

#include <cctype>
#include <utility>
#include <vector>

#include "platform/device/device_info.h"

namespace SVCore {

namespace {

// One source row, which BuildTable expands: "de" with "AT CH DE LU" becomes "de", "de-AT",
// "de-CH", "de-DE" and "de-LU".
struct Neutral {
    const char* name;
    const char* nativeName;
    const char* parent;   // "" for a top-level language
    const char* regions;  // space-separated regions of its specific cultures
};

// The neutral cultures and the regions their specific cultures name.
constexpr Neutral NEUTRALS[] = {
    {"ar", "العربية", "", "AE EG MA SA"},
    {"cs", "čeština", "", "CZ"},
    {"da", "dansk", "", "DK"},
    {"de", "Deutsch", "", "AT CH DE LU"},
    {"el", "Ελληνικά", "", "GR"},
    {"en", "English", "", "AU CA GB IE IN NZ SG US ZA"},
    {"es", "español", "", "AR CL CO ES MX PE US"},
    {"fi", "suomi", "", "FI"},
    {"fr", "français", "", "BE CA CH FR LU"},
    {"he", "עברית", "", "IL"},
    {"hi", "हिन्दी", "", "IN"},
    {"hu", "magyar", "", "HU"},
    {"id", "Indonesia", "", "ID"},
    {"it", "italiano", "", "CH IT"},
    {"ja", "日本語", "", "JP"},
    {"ko", "한국어", "", "KR"},
    {"nb", "norsk bokmål", "", "NO"},
    {"nl", "Nederlands", "", "BE NL"},
    {"pl", "polski", "", "PL"},
    {"pt", "português", "", "BR PT"},
    {"ro", "română", "", "RO"},
    {"ru", "русский", "", "BY KZ RU"},
    {"sr", "srpski", "", ""},
    {"sr-Cyrl", "српски", "sr", "BA ME RS"},
    {"sr-Latn", "srpski", "sr", "BA ME RS"},
    {"sv", "svenska", "", "FI SE"},
    {"th", "ไทย", "", "TH"},
    {"tr", "Türkçe", "", "TR"},
    {"uk", "українська", "", "UA"},
    {"vi", "Tiếng Việt", "", "VN"},
    {"zh", "中文", "", ""},
    {"zh-Hans", "中文(简体)", "zh", "CN SG"},
    {"zh-Hant", "中文(繁體)", "zh", "HK MO TW"},
};

// Number separators (group, decimal) of each language, with the regions that
// write numbers otherwise. A language missing here writes "," and ".".
constexpr const char* NBSP = "\u00A0";
// In UTF-8 these separators take more than one byte, so they are handled as strings and not as
// single characters.
constexpr const char* NARROW_NBSP = "\u202F";
constexpr const char* APOSTROPHE = "\u2019";
// One row of number separators, matched by exact name.
struct Separators {
    const char* culture;  // a language, or language-region
    const char* group;
    const char* decimal;
};
constexpr Separators SEPARATORS[] = {
    {"cs", NBSP, ","},        {"da", ".", ","},         {"de", ".", ","},         {"de-AT", NBSP, ","},
    {"de-CH", APOSTROPHE, "."}, {"el", ".", ","},       {"en-ZA", NBSP, ","},     {"es", ".", ","},
    {"es-MX", ",", "."},      {"es-US", ",", "."},      {"fi", NBSP, ","},        {"fr", NARROW_NBSP, ","},
    {"hu", NBSP, ","},        {"id", ".", ","},         {"it", ".", ","},         {"it-CH", APOSTROPHE, "."},
    {"nb", NBSP, ","},        {"nl", ".", ","},         {"pl", NBSP, ","},        {"pt", ".", ","},
    {"pt-PT", NBSP, ","},     {"ro", ".", ","},         {"ru", NBSP, ","},        {"sr", ".", ","},
    {"sr-Cyrl", ".", ","},    {"sr-Latn", ".", ","},    {"sv", NBSP, ","},        {"tr", ".", ","},
    {"uk", NBSP, ","},        {"vi", ".", ","},
};

// The separators of a culture: its own entry, else its language's.
std::pair<std::string, std::string> SeparatorsOf(std::string_view name, std::string_view parent) {
    // The more precise name goes first: "de-CH" finds its own row, while "de-LU" falls back to
    // "de". The search goes up one level only, so "sr-Latn-RS" tries "sr-Latn" but not "sr"; the
    // script cultures therefore have rows of their own.
    for (std::string_view key : {name, parent})
        for (const auto& s : SEPARATORS)
            if (key == s.culture) return {s.group, s.decimal};
    return {",", "."};
}

// Specific cultures named by language and region only, with their parent.
struct Alias {
    const char* name;
    const char* parent;
};
// These sit beside the full names, so "zh-TW" and "zh-Hant-TW" are separate entries with the same
// parent.
constexpr Alias ALIASES[] = {
    {"zh-CN", "zh-Hans"}, {"zh-SG", "zh-Hans"}, {"zh-HK", "zh-Hant"}, {"zh-MO", "zh-Hant"}, {"zh-TW", "zh-Hant"},
};

// A finished row with its separators resolved. An empty parent marks a top-level language.
struct Entry {
    std::string name;
    std::string nativeName;
    bool neutral;
    std::string parent;
    std::string group;
    std::string decimal;
};

// Case matters here, unlike in the public lookup. The pointer refers to a constant table and stays
// valid.
const Neutral* FindNeutral(std::string_view name) {
    for (const auto& n : NEUTRALS)
        if (name == n.name) return &n;
    return nullptr;
}

std::vector<Entry> BuildTable() {
    std::vector<Entry> table;
    // Adds a culture with a region; its native name is the parent's plus the region, as in
    // "Deutsch (AT)".
    auto addSpecific = [&](const std::string& name, const Neutral& parent, std::string_view region) {
        auto [group, decimal] = SeparatorsOf(name, parent.name);
        table.push_back(Entry{name, std::string(parent.nativeName) + " (" + std::string(region) + ")", false,
                              parent.name, group, decimal});
    };
    for (const auto& n : NEUTRALS) {
        auto [group, decimal] = SeparatorsOf(n.name, n.parent);
        table.push_back(Entry{n.name, n.nativeName, true, n.parent, group, decimal});
        std::string_view regions = n.regions;
        // A row without regions, such as "zh", skips the loop and adds its neutral entry alone.
        while (!regions.empty()) {
            std::size_t end = regions.find(' ');
            std::string_view region = regions.substr(0, end);
            if (!region.empty()) addSpecific(std::string(n.name) + "-" + std::string(region), n, region);
            // Must come before the prefix is removed: at the last region end is npos, and npos + 1
            // wraps to 0, so the text would never shrink and the loop would not end.
            if (end == std::string_view::npos) break;
            regions.remove_prefix(end + 1);
        }
    }
    for (const auto& a : ALIASES) {
        std::string_view name = a.name;
        // Each alias's parent must be a name in NEUTRALS, because the lookup result is
        // dereferenced directly. The region is what follows the last dash: "TW" for "zh-TW".
        addSpecific(a.name, *FindNeutral(a.parent), name.substr(name.rfind('-') + 1));
    }
    return table;
}

const std::vector<Entry>& Table() {
    // A function-local static is initialised once, even when several threads make the first call.
    static const std::vector<Entry> s_table = BuildTable();
    return s_table;
}

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF, which bytes of non-ASCII text can be where char is signed.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<CultureInfo> CultureInfo::GetCultureInfo(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // Returns the table's spelling, not the caller's: "EN-gb" gives a culture named "en-GB". Only
    // case is forgiven, so "en_GB" is not found.
    for (const auto& e : Table())
        if (EqualNoCase(e.name, name)) return CultureInfo(e.name, e.nativeName, e.neutral, e.parent, e.group, e.decimal);
    return std::nullopt;
}

CultureInfo CultureInfo::CurrentCulture() {
    const std::string language = Platform::DeviceInfo::Language();
    const std::string region = Platform::DeviceInfo::Region();
    // Language "en" with region "FR" has no entry, so the plain "en" culture answers instead.
    if (!region.empty())
        if (auto culture = GetCultureInfo(language + "-" + region)) return *culture;
    if (auto culture = GetCultureInfo(language)) return *culture;
    return CultureInfo("", "Invariant Language (Invariant Country)", true, "");
}

// From "zh-TW" the chain runs "zh-Hant", "zh", invariant. The invariant culture is its own parent,
// so a loop over parents must stop at the empty name.
CultureInfo CultureInfo::Parent() const {
    if (!m_parentName.empty())
        if (auto parent = GetCultureInfo(m_parentName)) return *parent;
    // The invariant culture.
    return CultureInfo("", "Invariant Language (Invariant Country)", true, "");
}

}  // namespace SVCore
