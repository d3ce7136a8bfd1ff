/*
 * Turns type names as the compiler spells them into one dotted form, from two sources: a function
 * signature that names its template argument, and run-time type information put through the
 * demangler. Both paths end in the same step, which swaps "::" for ".".
 */
#include "engine/type_name.h"

#include <cstdlib>
#include <memory>

#include <cxxabi.h>

namespace Engine::Detail {

std::string DotNamespaces(std::string_view cppName) {
    std::string out;
    out.reserve(cppName.size());
    for (size_t i = 0; i < cppName.size(); ++i) {
        // Both characters of a pair are consumed, so "A::B" gives "A.B", while a lone ":" is
        // copied as it is.
        if (cppName[i] == ':' && i + 1 < cppName.size() && cppName[i + 1] == ':') {
            out.push_back('.');
            ++i;
        } else {
            out.push_back(cppName[i]);
        }
    }
    return out;
}

std::string DottedTypeName(std::string_view signature) {
    // g++: "... HeistRawTypeSignature() [with T = A::B; std::string_view = ...]"
    // clang: "... HeistRawTypeSignature() [T = A::B]"
    size_t start = signature.find("T = ");
    if (start == std::string_view::npos) return std::string(signature);
    start += 4;
    int depth = 0;
    size_t end = start;
    for (; end < signature.size(); ++end) {
        char c = signature[end];
        // Brackets inside the type must not end it: in "int [3]]" the first "]" brings depth back
        // to 0 and the second ends the name.
        if (c == '<' || c == '(' || c == '[') ++depth;
        else if (c == '>' || c == ')') --depth;
        else if (c == ']') {
            if (depth == 0) break;
            --depth;
        } else if (c == ';' && depth == 0) break;
    }
    return DotNamespaces(signature.substr(start, end - start));
}

}  // namespace Engine::Detail

namespace Engine {

std::string TypeNameOf(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter; when it fails,
    // the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
#if defined(__GNUC__) && !defined(__clang__)
    // g++'s signatures (TypeName<T>) spell an unnamed namespace differently
    // from its demangler.
    for (std::size_t at; (at = name.find("(anonymous namespace)")) != std::string::npos;)
        name.replace(at, 21, "{anonymous}");
#endif
    return Detail::DotNamespaces(name);
}

}  // namespace Engine
