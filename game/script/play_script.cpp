/*
 * Turns script text into a PlayScript in one pass: each line loses its comment, is split into
 * words, gets its timing read and then has its command looked up and its arguments checked. The
 * first refusal returns at once, so a caller gets either the whole script or an error. Event names
 * and commands are looked up while reading, so added commands must be in the table before Read is
 * called. ParseNumber and ParseCount also serve the command table's own checks, so a number means
 * the same everywhere in a script.
 */
#include "game/script/play_script.h"

#include <charconv>
#include <limits>

#include "game/script/gameplay_event_names.h"
#include "game/script/play_script_commands.h"

namespace {

// A carriage return counts as a blank, so a text with CRLF line ends reads like one with LF.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Trailing blanks leave start at the end of the line; an empty word added there would make
        // a blank line look like a command.
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// Frames of one line: a day of play at 60 frames a second is plenty.
constexpr int64_t MAX_FRAME = 60LL * 60 * 60 * 24;
// The refusal text in Read spells this number out, so the two must change together.
constexpr std::size_t MAX_LINE_LENGTH = 4096;

}  // namespace

// The scan runs before from_chars because that would also take a minus sign, "inf" or "nan". "5.",
// ".5" and "12.25" pass; "-5", "1e3" and "1.2.3" do not.
std::optional<double> PlayScriptReader::ParseNumber(std::string_view text) {
    bool digit = false;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // An empty text and a lone "." end here, as neither has a digit.
    if (!digit || text.size() > 32) return std::nullopt;
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Eighteen digits stay below the int64_t limit of about 9.2e18, so the conversion cannot overflow
// before max is compared. Leading zeros are allowed but count towards the length: "007" gives 7.
std::optional<int64_t> PlayScriptReader::ParseCount(std::string_view text, int64_t max) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
    return value;
}

ScriptReadResult PlayScriptReader::Read(std::string_view text) {
    ScriptReadResult result;
    PlayScript script;
    // Returns a copy of result whose script is still empty, since that is set only after the last
    // line.
    auto fail = [&result](int line, std::string reason) {
        result.error = {line, std::move(reason)};
        return result;
    };
    // The frame of the previous line when it is known before the run (no wait before it).
    std::optional<int64_t> previousFrame = 0;
    // Cleared by the first line that has words, so comments and blank lines may stand before the
    // seed, but a second seed is refused.
    bool firstCommand = true;
    int lineNumber = 0;
    std::size_t pos = 0;
    // The test is <= so that an empty text still makes one pass and gives a script without lines.
    // A seed on a last line without a newline leaves pos one past the size, which ends the loop
    // here.
    while (pos <= text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNumber;
        // Measured before the comment is cut off, so an overlong comment is refused too.
        if (line.size() > MAX_LINE_LENGTH) return fail(lineNumber, "line longer than 4096 characters");
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string> words = Words(line);
        if (words.empty()) {
            if (eol == text.size()) break;
            continue;
        }
        if (words[0] == "seed") {
            if (!firstCommand) return fail(lineNumber, "seed only on the first line");
            if (words.size() != 2) return fail(lineNumber, "seed wants one number");
            auto seed = ParseCount(words[1], std::numeric_limits<uint32_t>::max());
            if (!seed) return fail(lineNumber, "seed wants a whole number from 0 to 4294967295, not '" + words[1] + "'");
            script.seed = static_cast<uint32_t>(*seed);
            firstCommand = false;
            continue;
        }
        firstCommand = false;
        ScriptLine parsed;
        parsed.lineNumber = lineNumber;
        std::size_t next = 1;
        if (words[0] == "wait") {
            if (words.size() < 2) return fail(lineNumber, "wait wants an event name");
            if (!GameplayEventNames::Known(words[1])) return fail(lineNumber, "unknown event '" + words[1] + "'");
            parsed.when = ScriptLine::When::AfterEvent;
            parsed.event = words[1];
            next = 2;
            // How long a wait takes is known only in the run, so the order check pauses until the
            // next absolute frame. After "wait EVENT", a line for frame 50 is accepted here, and
            // ScriptRunner fails it if frame 50 has passed by then.
            previousFrame.reset();
        } else if (words[0][0] == '+') {
            auto count = ParseCount(std::string_view(words[0]).substr(1), MAX_FRAME);
            if (!count) return fail(lineNumber, "'" + words[0] + "' is no count of frames");
            parsed.when = ScriptLine::When::AfterPrevious;
            parsed.frame = *count;
            // Keeps a known frame known: a line at 100 followed by "+30" gives 130, so a later
            // line at 120 is refused.
            if (previousFrame) *previousFrame += *count;
        } else if (auto frame = ParseCount(words[0], MAX_FRAME)) {
            if (*frame < 1) return fail(lineNumber, "frames count from 1");
            // An equal frame is allowed, so several commands can share a frame and run in written
            // order.
            if (previousFrame && *frame < *previousFrame)
                return fail(lineNumber, "frame " + words[0] + " is before the previous line's frame " +
                                            std::to_string(*previousFrame));
            parsed.when = ScriptLine::When::AtFrame;
            parsed.frame = *frame;
            previousFrame = *frame;
        } else {
            return fail(lineNumber, "a line starts with a frame, +frames or wait EVENT, not '" + words[0] + "'");
        }
        if (next < words.size()) {
            parsed.command = words[next];
            parsed.args.assign(words.begin() + static_cast<std::ptrdiff_t>(next) + 1, words.end());
            const PlayScriptCommands::Command* command = PlayScriptCommands::Find(parsed.command);
            if (!command) return fail(lineNumber, "unknown command '" + parsed.command + "'");
            // A command without a check accepts whatever arguments are written.
            if (command->check)
                if (auto refused = command->check(parsed.args)) return fail(lineNumber, *refused);
        } else if (parsed.when != ScriptLine::When::AfterEvent) {
            // Only a wait may stand alone, since it still holds back the line after it.
            return fail(lineNumber, "no command after the frame");
        }
        script.lines.push_back(std::move(parsed));
        if (eol == text.size()) break;
    }
    result.script = std::move(script);
    return result;
}
