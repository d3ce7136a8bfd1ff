#pragma once
// What a program does, after the service layer's install and before it
// loads the boot scene, so that scenes find the game: the project's layer
// names read from their packaged list, and the component types of the game
// template and of the game registered for scenes and prefabs. Safe to call
// again (each registration replaces its earlier one).

class GameLayer {
public:
    static void Install();
};
