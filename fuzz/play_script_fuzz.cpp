// The play script reader on arbitrary text:
//   - it never crashes, and either refuses the script with a line number
//     inside the text and a reason, or answers a script;
//   - every line it answers has a known command (or is a bare wait), its
//     coordinates on the 1080 x 1920 screen, and absolute frames that never
//     go back before an earlier line's known frame.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "game/script/play_script.h"
#include "game/script/play_script_commands.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "play script: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 1;
    for (char c : text)
        if (c == '\n') ++lines;
    const ScriptReadResult read = PlayScriptReader::Read(text);
    if (!read.script) {
        if (read.error.lineNumber < 1 || static_cast<std::size_t>(read.error.lineNumber) > lines)
            Fail("a refusal names a line outside the text");
        if (read.error.reason.empty()) Fail("a refusal without a reason");
        return 0;
    }
    int64_t knownFrame = 0;
    bool known = true;
    for (const ScriptLine& line : read.script->lines) {
        if (line.command.empty() && line.when != ScriptLine::When::AfterEvent) Fail("a line without a command");
        if (!line.command.empty() && !PlayScriptCommands::Find(line.command)) Fail("an unknown command was let in");
        if (line.command == "down" || line.command == "move") {
            const auto x = PlayScriptReader::ParseNumber(line.args.at(0));
            const auto y = PlayScriptReader::ParseNumber(line.args.at(1));
            if (!x || !y || *x < 0 || *y < 0 || *x > 1080 || *y > 1920) Fail("a point off the screen was let in");
        }
        switch (line.when) {
            case ScriptLine::When::AtFrame:
                if (known && line.frame < knownFrame) Fail("a frame before the previous one was let in");
                knownFrame = line.frame;
                known = true;
                break;
            case ScriptLine::When::AfterPrevious: knownFrame += line.frame; break;
            case ScriptLine::When::AfterEvent: known = false; break;
        }
    }
    return 0;
}
