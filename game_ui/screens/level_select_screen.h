#pragma once
// LevelSelectScreen: a screen no step of the game's flow opens; it has no
// behaviour of its own.

#include "core/ui/screens/screen.h"

class LevelSelectScreen : public SVUserInterface::Screen {};
