#include "engine/type_name.h"

namespace Engine::Detail {

std::string DotNamespaces(std::string_view cppName) {
    std::string out;
    out.reserve(cppName.size());
    for (size_t i = 0; i < cppName.size(); ++i) {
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
