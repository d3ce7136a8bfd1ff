#pragma once
// Full namespaced name of a C++ type with "." separators, e.g.
// "SVCore.Utils.CoroutineHelper" for SVCore::Utils::CoroutineHelper.

#include <string>
#include <string_view>

namespace Engine {

namespace Detail {
template <class T>
constexpr std::string_view RawTypeSignature() {
    return __PRETTY_FUNCTION__;
}
// Extracts the type from a signature made by RawTypeSignature and dots it.
std::string DottedTypeName(std::string_view signature);
std::string DotNamespaces(std::string_view cppName);
}  // namespace Detail

template <class T>
const std::string& TypeName() {
    static const std::string s_name = Detail::DottedTypeName(Detail::RawTypeSignature<T>());
    return s_name;
}

}  // namespace Engine
