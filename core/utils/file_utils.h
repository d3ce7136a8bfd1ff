#pragma once
// Whole-file text reading and writing.

#include <optional>
#include <string>
#include <string_view>

namespace SVCore::Utils {

class FileUtils {
public:
    // The whole text of the file; when no file has that path but the path
    // with ".txt" appended names one, that file. A byte-order mark (UTF-8 or
    // UTF-16) is honoured, otherwise UTF-8 is assumed; invalid UTF-8 reads as
    // U+FFFD. nullopt when neither file exists or reading fails.
    static std::optional<std::string> ReadTextFile(const std::string& sFileName);
    // Creates or replaces the file with the text and one line feed, UTF-8
    // without byte-order mark. Throws std::runtime_error when it cannot.
    static void WriteTextFile(const std::string& sFilePathAndName, std::string_view sTextContents);
};

}  // namespace SVCore::Utils
