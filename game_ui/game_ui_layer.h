#pragma once
// What a program does, after the game layer's install and before it loads the
// boot scene, so that scenes and prefabs find the game's screens: the
// component types of the screens, their pop-ups and overlays registered by
// name. The boot scene's GameScreensInterface then installs the screens
// behind the game's face when it wakes. Safe to call again (each
// registration replaces its earlier one).

class GameUILayer {
public:
    static void Install();
};
