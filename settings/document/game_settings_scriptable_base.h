#pragma once
// The kind of every packaged settings data asset: an abstract asset without
// fields, so that code holding "some settings asset" need not know the
// document it carries. GameSettingsScriptable is the one kind there is.

namespace SVGameSettings::GameSettings {

class GameSettingsScriptableBase {
public:
    GameSettingsScriptableBase(const GameSettingsScriptableBase&) = delete;
    GameSettingsScriptableBase& operator=(const GameSettingsScriptableBase&) = delete;
    // Pure: only a derived asset can be made.
    virtual ~GameSettingsScriptableBase() = 0;

protected:
    GameSettingsScriptableBase() = default;
};

}  // namespace SVGameSettings::GameSettings
