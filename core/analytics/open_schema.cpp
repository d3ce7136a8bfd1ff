/*
 * Keeps one join id per record class in a static map and stamps it on a record when it is taken,
 * not when it is made. A record created before SetAsNewInstance but taken after it therefore
 * carries the new id.
 */
#include "core/analytics/open_schema.h"

#include <cstdint>
#include <typeinfo>

#include "platform/codec/crypto.h"
#include "platform/reset_hooks.h"

namespace SVAnalytics {

std::unordered_map<std::type_index, std::string> OpenSchema::s_jointKeys;

namespace {

// Initialised for its side effect: registering the reset at program start.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &OpenSchema::ResetJoinKeys);

// A version-4 GUID: 8-4-4-4-12 lower-case hexadecimal digits.
std::string NewGuid() {
    Platform::Crypto::Bytes bytes = Platform::Crypto::SecureRandomBytes(16);
    // Keeps the low four bits and forces the high digit to 4, the version: 0xAB becomes 0x4B.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    // Sets the top two bits to 10, the variant: 0xFF becomes 0xBF.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(HEX[bytes[i] >> 4]);
        out.push_back(HEX[bytes[i] & 0x0F]);
    }
    return out;
}

}  // namespace

// typeid of the object gives its dynamic type, so subclasses get separate ids; inside a base
// constructor it would name the base.
void OpenSchema::SetAsNewInstance() { s_jointKeys[std::type_index(typeid(*this))] = NewGuid(); }

void OpenSchema::ApplySpecialParams() {
    BaseSchema::ApplySpecialParams();
    if (!RequiresJoinKey()) return;
    auto found = s_jointKeys.find(std::type_index(typeid(*this)));
    // Without an id nothing is written, and an id stamped by an earlier take stays in the table.
    if (found != s_jointKeys.end()) SetDictValue<AnalyticParameterTypes::EventJointID>(found->second);
}

std::string OpenSchema::JoinIdOf(const std::type_index& recordClass) {
    // Uses find because operator[] would insert an empty id for an unknown class.
    auto found = s_jointKeys.find(recordClass);
    return found == s_jointKeys.end() ? std::string() : found->second;
}

void OpenSchema::ResetJoinKeys() { s_jointKeys.clear(); }

}  // namespace SVAnalytics
