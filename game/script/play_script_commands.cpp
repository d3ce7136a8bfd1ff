/*
 * Keeps the command table and the built-in commands that move the scripted finger, press a button
 * by name or end the run. Each command pairs a check made at reading with an action made on its
 * frame, and the action relies on the check having passed. The finger's last position is shared by
 * down, move and up, and outlives a run until Reset. Pointers from Find go into the table itself,
 * so they must not be kept across an Add or a Reset.
 */
#include "game/script/play_script_commands.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "game/script/play_script.h"

namespace {

using Command = PlayScriptCommands::Command;
using Outcome = PlayScriptCommands::Outcome;
using Args = PlayScriptCommands::Args;

// The scripted finger is finger 0: the engine's pointer.
std::optional<std::string> CheckPoint(const Args& args) {
    // No lower bound is tested because ParseNumber takes no sign: "-5 10" already fails as a
    // number. The upper bounds are inclusive, so "1080 1920" passes.
    if (args.size() != 2) return std::string("wants X Y in pixels");
    const auto x = PlayScriptReader::ParseNumber(args[0]);
    const auto y = PlayScriptReader::ParseNumber(args[1]);
    if (!x || !y) return "wants X Y in pixels, not '" + args[0] + " " + args[1] + "'";
    if (*x > PlayScriptCommands::SCREEN_WIDTH || *y > PlayScriptCommands::SCREEN_HEIGHT)
        return "point " + args[0] + " " + args[1] + " is off the 1080 x 1920 screen";
    return std::nullopt;
}

// Dereferences both numbers untested, so it may only be given a line whose arguments CheckPoint
// accepted.
Engine::Vector2 Point(const ScriptLine& line) {
    return Engine::Vector2(static_cast<float>(*PlayScriptReader::ParseNumber(line.args[0])),
                           static_cast<float>(*PlayScriptReader::ParseNumber(line.args[1])));
}

std::optional<std::string> NoArgs(const Args& args) {
    if (!args.empty()) return std::string("takes no arguments");
    return std::nullopt;
}

// Where the finger is, for "up" (the engine wants a release position).
Engine::Vector2& FingerAt() {
    // An "up" before the first "down" or "move" releases at 0, 0.
    static Engine::Vector2 at{0.0f};
    return at;
}

// The active, interactable button whose object has that name; the first one found.
Engine::Button* FindButton(const std::string& name) {
    // With several matching buttons, the engine's order of objects decides which one is taken.
    for (Engine::Button* button : Engine::FindObjectsOfType<Engine::Button>()) {
        Engine::GameObject* object = button->GetGameObject();
        if (object && object->Name() == name && button->IsActiveAndEnabled() && button->IsInteractable())
            return button;
    }
    return nullptr;
}

// Builds a fresh list on each call, which lets Reset restore a built-in command that Add had
// replaced.
std::vector<Command> BuiltIns() {
    std::vector<Command> commands;
    commands.push_back({"down", CheckPoint, [](const ScriptLine& line) {
                            // Stored so that a later "up" can release there: "down 100 200", "move
                            // 300 400", "up" releases at 300, 400.
                            FingerAt() = Point(line);
                            Engine::Input::PointerDown(FingerAt());
                            return Outcome{};
                        }});
    commands.push_back({"move", CheckPoint, [](const ScriptLine& line) {
                            FingerAt() = Point(line);
                            Engine::Input::PointerMove(FingerAt());
                            return Outcome{};
                        }});
    commands.push_back({"up", NoArgs, [](const ScriptLine&) {
                            Engine::Input::PointerUp(FingerAt());
                            return Outcome{};
                        }});
    commands.push_back({"press",
                        [](const Args& args) -> std::optional<std::string> {
                            if (args.size() != 1) return std::string("wants one button name");
                            return std::nullopt;
                        },
                        [](const ScriptLine& line) {
                            Outcome outcome;
                            // Looked up on the command's frame, not at reading, because the button
                            // may not exist until the play has reached its screen. The press goes
                            // straight to the button and leaves the finger's position alone.
                            Engine::Button* button = FindButton(line.args[0]);
                            if (!button || !button->Press())
                                outcome.failure = "no active button named '" + line.args[0] + "'";
                            return outcome;
                        }});
    // The runner returns before playing the frame this command stands on.
    commands.push_back({"end", NoArgs, [](const ScriptLine&) {
                            Outcome outcome;
                            outcome.endRun = true;
                            return outcome;
                        }});
    return commands;
}

}  // namespace

// Built on first use, so Add works even from another file's static initialiser.
std::vector<Command>& PlayScriptCommands::Table() {
    static std::vector<Command> table = BuiltIns();
    return table;
}

// Replacing in place keeps names unique, which matters because Find stops at the first match.
void PlayScriptCommands::Add(Command command) {
    auto& table = Table();
    auto it = std::find_if(table.begin(), table.end(), [&](const Command& c) { return c.name == command.name; });
    if (it != table.end())
        *it = std::move(command);
    else
        table.push_back(std::move(command));
}

const Command* PlayScriptCommands::Find(const std::string& name) {
    for (const Command& c : Table())
        if (c.name == name) return &c;
    return nullptr;
}

// The finger goes back to the origin too, so a position from one test does not reach the next.
void PlayScriptCommands::Reset() {
    Table() = BuiltIns();
    FingerAt() = Engine::Vector2(0.0f);
}
