/*
 * Keeps a process-wide set of ignored stack traces and renders back-end tables as indented text.
 * ServerObjectAsString walks a table and calls itself for nested ones, while ValueText turns the
 * remaining values into text. The ignored set is emptied by a hook registered during static
 * initialisation, so it does not carry over a services reset.
 */
#include "core/debugging/debugger.h"

#include <charconv>
#include <optional>

#include "core/debugging/debugger_settings_scriptable.h"
#include "core/json/json_serializer.h"
#include "platform/reset_hooks.h"

namespace SVCore::Debugging {

using Utils::JsonList;
using Utils::JsonTable;
using Utils::JsonValue;

// The set is created on first use, so it is ready even if called during static initialisation. The
// std::less<> comparator lets IsStackTraceIgnored look up a string_view without building a string.
std::set<std::string, std::less<>>& Debugger::IgnoreDebug() {
    static std::set<std::string, std::less<>> s_ignoreDebug;
    return s_ignoreDebug;
}

namespace {
// The variable exists only so that its initialiser registers the hook.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, [] { Debugger::ClearIgnoredStackTraces(); });
}  // namespace

void Debugger::ClearIgnoredStackTraces() { IgnoreDebug().clear(); }

void Debugger::Init(int32_t gameSystems) {
    (void)gameSystems;
    if (auto settings = DebuggerSettingsScriptable::Load(DEBUGGER_SETTINGS_RESOURCES_PATH))
        for (const DebuggerSetting& setting : settings->DebuggerSettings()) (void)setting;
}

void Debugger::IgnoreStackTrace(std::string stackTrace) { IgnoreDebug().insert(std::move(stackTrace)); }

bool Debugger::IsStackTraceIgnored(std::string_view stackTrace) { return IgnoreDebug().count(stackTrace) > 0; }

std::string Debugger::GetColour(Colour colour) {
    switch (colour) {
        case Colour::WHITE: return "C0C0C0FF";
        case Colour::RED: return "FF0000FF";
        case Colour::BLUE: return "00FFFFFF";
        case Colour::GREEN: return "00FF00FF";
        case Colour::YELLOW: return "FFFF00FF";
        case Colour::BLACK: return "000000FF";
    }
    // Reached when an integer outside the enumeration was cast to Colour.
    return "C0C0C0FF";
}

// The test precedes the cast because a negative level would become a huge size_t.
std::string Debugger::GetTabs(int level) { return level > 0 ? std::string(static_cast<std::size_t>(level), '\t') : ""; }

namespace {

std::string ValueText(const JsonValue& v) {
    switch (v.GetKind()) {
        case JsonValue::Kind::Bool: return v.AsBool() ? "true" : "false";
        case JsonValue::Kind::Int: return std::to_string(v.AsInt());
        case JsonValue::Kind::Long: return std::to_string(v.AsLong());
        case JsonValue::Kind::Float:
        case JsonValue::Kind::Double: {
            char buffer[32];
            const double d = *v.ToDouble();
            // A float goes through the float overload to get its own shortest form: 0.1f prints as
            // 0.1, where widening to double first would give 0.10000000149011612. The buffer's 32
            // characters are enough for the shortest form of either type.
            auto [end, ec] = v.IsFloat() ? std::to_chars(buffer, buffer + sizeof buffer, v.AsFloat())
                                         : std::to_chars(buffer, buffer + sizeof buffer, d);
            return ec == std::errc() ? std::string(buffer, end) : std::string();
        }
        case JsonValue::Kind::String: return v.AsString();
        case JsonValue::Kind::Unsupported: return v.AsUnsupported().typeName;
        case JsonValue::Kind::List: {
            // A list inside a list: its compact JSON text.
            std::optional<std::string> text = Utils::JsonSerializer::JsonEncode(v);
            return text ? std::move(*text) : std::string("null");
        }
        default: return "null";
    }
}

}  // namespace

// The result starts with a line break, so a nested table opens its brace on a new line under its
// key. At level 0, a table with a = 1 gives a line break, "{", then a tab and "a" : 1 on the next
// line, and "}" on the last.
std::string Debugger::ServerObjectAsString(const JsonTable& table, int level) {
    const std::string t = GetTabs(level);
    std::string out = "\n" + t + "{";
    std::size_t index = 0;
    for (const auto& [key, value] : table) {
        out += "\n";
        const std::string quoted = "\"" + key + "\"";
        if (value.IsNone()) {
            out += t + "\t" + quoted + " : null";
        } else if (const JsonTable* inner = value.GetTable()) {
            out += t + "\t" + quoted + " : " + ServerObjectAsString(*inner, level + 1);
        } else if (const JsonList* list = value.GetList()) {
            out += t + "\t" + quoted + ": [";
            for (std::size_t i = 0; i < list->size(); ++i) {
                const JsonValue& element = (*list)[i];
                out += "\n" + t + "\t\t";
                if (element.IsNone()) {
                    out += " null,";
                    continue;
                }
                // Tables go back through this function, as ValueText has no case for them and
                // would print null.
                if (const JsonTable* e = element.GetTable()) out += ServerObjectAsString(*e, level + 1);
                else out += ValueText(element);
                if (i + 1 < list->size()) out += ",";
            }
            out += "\n" + t + "\t]";
        } else if (value.IsString()) {
            // The quotes are added here because ValueText returns string content bare, which is
            // how strings inside a list appear.
            out += t + "\t" + quoted + " : \"" + value.AsString() + "\"";
        } else {
            out += t + "\t" + quoted + " : " + ValueText(value);
        }
        // The index is raised before the comparison, so with two entries the first gives 1 < 2 and
        // a comma, the second 2 < 2 and none.
        if (++index < table.Size()) out += ",";
    }
    out += "\n" + t + "}";
    return out;
}

}  // namespace SVCore::Debugging
