/*
 * Reads whole files into UTF-8 text and writes such text back, using binary streams both ways so
 * that line ends stay as they are. Reading reports failure as nullopt, writing by exception.
 */
#include "core/utils/file_utils.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "core/text/text_encoding.h"

namespace SVCore::Utils {

namespace {

bool IsFile(const std::string& path) {
    // With an error_code, a failed lookup counts as no file instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::optional<std::string> FileUtils::ReadTextFile(const std::string& sFileName) {
    std::string path = sFileName;
    // A directory is not a regular file, so one named notes leads on to notes.txt.
    if (!IsFile(path)) {
        path += ".txt";
        if (!IsFile(path)) return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;

    std::string_view view(bytes);
    // substr clamps to the length, so files shorter than a mark compare unequal.
    if (view.substr(0, 3) == "\xEF\xBB\xBF") return TextEncoding::SanitizeUtf8(view.substr(3));
    if (view.substr(0, 2) == "\xFF\xFE") return TextEncoding::Utf16ToUtf8(view.substr(2), false);
    if (view.substr(0, 2) == "\xFE\xFF") return TextEncoding::Utf16ToUtf8(view.substr(2), true);
    return TextEncoding::SanitizeUtf8(view);
}

void FileUtils::WriteTextFile(const std::string& sFilePathAndName, std::string_view sTextContents) {
    std::ofstream out(sFilePathAndName, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot open file for writing: " + sFilePathAndName);
    const std::string text = TextEncoding::SanitizeUtf8(sTextContents);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.put('\n');
    // Brings buffered write errors, such as a full disk, into the stream state before the check.
    out.flush();
    if (!out) throw std::runtime_error("cannot write file: " + sFilePathAndName);
}

}  // namespace SVCore::Utils
