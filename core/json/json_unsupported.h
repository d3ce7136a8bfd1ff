#pragma once
// A value the codecs cannot write (stands for any object outside the JSON kinds,
// e.g. an enumeration boxed by a caller). Encoding a tree that holds one fails.

#include <string>

namespace SVCore::Utils {

struct JsonUnsupported {
    std::string typeName;
    bool operator==(const JsonUnsupported&) const = default;
};

}  // namespace SVCore::Utils
