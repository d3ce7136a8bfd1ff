#pragma once
// PlayScriptCommands: the table of commands a play script may use. The game
// registers its own (finger, press, end); a layer above adds its commands
// with Add (e.g. outside-service answers), replacing one of the same name.
// Reset drops the added ones and keeps the game's own (test fixtures).
//
// Check runs when the script is read: it answers the reason the arguments
// are refused, or none. Run runs on the command's frame, before that frame
// is played: it answers the reason the run must stop, or none.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/reset_hooks.h"

struct ScriptLine;

class PlayScriptCommands {
public:
    using Args = std::vector<std::string>;
    struct Outcome {
        // The run ends after this command (no failure).
        bool endRun = false;
        // The run stops here with this reason.
        std::optional<std::string> failure;
    };
    struct Command {
        std::string name;
        std::function<std::optional<std::string>(const Args&)> check;
        std::function<Outcome(const ScriptLine&)> run;
    };

    static void Add(Command command);
    // The command of that name, or nullptr.
    static const Command* Find(const std::string& name);
    static void Reset();

    // The screen the scripted finger plays on, in pixels.
    static constexpr float SCREEN_WIDTH = 1080.0f;
    static constexpr float SCREEN_HEIGHT = 1920.0f;

private:
    static std::vector<Command>& Table();
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &PlayScriptCommands::Reset);
};
