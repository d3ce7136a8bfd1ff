#pragma once
// Full namespaced name of a C++ type with "." separators, e.g.
// "SVCore.Utils.CoroutineHelper" for SVCore::Utils::CoroutineHelper.

#include <string>
#include <string_view>
#include <typeinfo>

// At global scope: g++ leaves out of the signature the namespaces that the
// function and the type share.
template <class T>
constexpr std::string_view HeistRawTypeSignature() {
    return __PRETTY_FUNCTION__;
}

namespace Engine {

namespace Detail {
// Extracts the type from a signature made by HeistRawTypeSignature and dots it.
std::string DottedTypeName(std::string_view signature);
std::string DotNamespaces(std::string_view cppName);
}  // namespace Detail

template <class T>
const std::string& TypeName() {
    static const std::string s_name = Detail::DottedTypeName(HeistRawTypeSignature<T>());
    return s_name;
}

// The dotted full name of a run-time type (of a component through a base
// pointer: `TypeNameOf(typeid(*component))`), in the same form as TypeName<T>().
std::string TypeNameOf(const std::type_info& type);

}  // namespace Engine
