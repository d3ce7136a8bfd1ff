/*
 * Turns the command line into an Options value or a one-line error, and prints the usage text.
 * ParseOptions walks the arguments once, filling a local Options that is handed over only after
 * the last argument passes, so a failure never carries half-read options. Numeric text goes
 * through ParseDecimal and addresses through the server module's parser. When an option is
 * repeated, the last value wins.
 */
#include "apps/heist/options.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace Heist {

namespace {

// Digits with at most one decimal point and at least one digit: no sign, no
// exponent, no hexadecimal, no "inf" or "nan".
std::optional<double> ParseDecimal(std::string_view text) {
    // The scan decides the accepted form before any conversion: "5." and ".5" pass, while "", "."
    // and "1.2.3" do not.
    bool digit = false;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit) return std::nullopt;
    double value = 0.0;
    // Unlike strtod, from_chars ignores the locale, so the point is always the decimal separator.
    // A digit string too large for a double gives an error code and is refused too.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    Options o;
    auto fail = [&parsed](std::string error) {
        parsed.error = std::move(error);
        return parsed;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg;
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            // Only the first '=' splits, so "--data-dir=a=b" gives the value "a=b". A short "-h=1"
            // is not split and ends as an unknown option.
            if (auto eq = arg.find('='); eq != std::string::npos) {
                name = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
            }
        }
        const bool takesValue = name == "--data-dir" || name == "--seconds" || name == "--server" || name == "--script";
        const bool isFlag = name == "--offline" || name == "--help" || name == "-h";
        if (!takesValue && !isFlag) return fail("unknown option '" + arg + "' (try --help)");
        // Parsing goes on after --help, so a wrong argument behind it still fails the whole
        // command line.
        if (isFlag) {
            if (inlineValue) return fail(name + " takes no value");
            if (name == "--offline")
                o.offline = true;
            else
                o.help = true;
            continue;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= args.size()) return fail(name + " needs a value");
            value = args[++i];
        }
        // This holds for both spellings, so "--data-dir=--x" is refused as well. A single dash
        // passes: "--data-dir -h" names a directory "-h".
        if (value.rfind("--", 0) == 0) return fail(name + " needs a value, not the option '" + value + "'");

        if (name == "--data-dir") {
            if (value.empty()) return fail("--data-dir needs a directory");
            o.dataDir = value;
        } else if (name == "--script") {
            if (value.empty()) return fail("--script needs a file");
            o.script = value;
        } else if (name == "--seconds") {
            std::optional<double> seconds = ParseDecimal(value);
            // No lower bound is tested because ParseDecimal already refuses a sign. 86400 itself
            // is accepted; the message spells the limit out, so it must change together with
            // MAX_SECONDS.
            if (!seconds || *seconds > Options::MAX_SECONDS)
                return fail("--seconds wants a decimal number of seconds from 0 to 86400, not '" + value + "'");
            o.seconds = *seconds;
        } else {
            // Only --server is left here; a new option with a value needs its own branch above, or
            // its text would be parsed as an address.
            auto address = SVServer::ServerAddress::Parse(value);
            if (!address) return fail("--server wants an address like https://host:port, not '" + value + "'");
            o.server = *address;
        }
    }
    parsed.options = o;
    return parsed;
}

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: heist [options]   (each value as --name VALUE or --name=VALUE)\n"
                 "  --data-dir DIR   where save data and caches live (default: $HEIST_DATA_DIR,\n"
                 "                   else $XDG_DATA_HOME/heist, else ~/.local/share/heist)\n"
                 "  --seconds N      how long to run before pausing and quitting, a decimal\n"
                 "                   number of seconds (default %.0f)\n"
                 "  --offline        run as if the device had no network\n"
                 "  --server URL     the back end's address (scheme://host[:port])\n"
                 "  --script FILE    play the script FILE at 60 frames a second of engine time\n"
                 "                   (no waiting on the wall clock); prints what happened\n"
                 "  --help           this text\n"
                 "exit status: 0 after a run, 1 when the data directory cannot be used or the\n"
                 "run failed, 2 for a wrong command line or a data directory in use by another\n"
                 "heist or a script that cannot be read, 130 or 143 after quitting on SIGINT or SIGTERM\n",
                 Options::DEFAULT_SECONDS);
}

}  // namespace Heist
