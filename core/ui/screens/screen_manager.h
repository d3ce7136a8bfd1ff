#pragma once
// The stack of full screens. A screen is a copy of a template (a prefab by
// resource path, "Prefabs/Screens/<name>") made the last child of the root
// canvas; the top screen is the one shown and the screens below stay inactive
// until they are destroyed. Replaced, popped and cut screens are deactivated
// at once and destroyed at the end of the frame. A popped stack does not
// re-activate the screen that comes back on top.
//
// Lifetime rule: the canvas, the scaler and the screens are scene objects held
// through handles; a screen destroyed by other means reads as none.

#include <memory>
#include <string_view>
#include <vector>

#include "core/ui/screens/screen.h"
#include "core/utils/mono_singleton.h"
#include "engine/math.h"
#include "engine/prefab.h"
#include "engine/ref.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"

namespace SVUserInterface {

class ScreenManager : public SVCore::Utils::MonoSingleton<ScreenManager> {
public:
    using ScreenTemplate = std::shared_ptr<const Engine::Prefab>;

    // Each returns the new screen, or none (the stack unchanged) when the
    // template is missing, has no Screen, or there is no root canvas.
    Screen* PushScreen(std::string_view screenDir, bool pushBehind = false);
    Screen* PushScreen(const ScreenTemplate& screen, bool pushBehind = false);
    Screen* ReplaceScreen(std::string_view screenDir, bool pushBehind = false);
    Screen* ReplaceScreen(const ScreenTemplate& screen, bool pushBehind = false);
    Screen* ReplaceScreenAtStackLevel(std::string_view screenDir, int stackLevel);
    Screen* ReplaceScreenAtStackLevel(const ScreenTemplate& screen, int stackLevel);
    Screen* ReplaceAllScreens(std::string_view screenDir) { return ReplaceScreenAtStackLevel(screenDir, 0); }
    Screen* ReplaceAllScreens(const ScreenTemplate& screen) { return ReplaceScreenAtStackLevel(screen, 0); }
    void PopScreen();

    // The template at the resource path, or none.
    static ScreenTemplate GetScreenModel(std::string_view path);
    // The top screen, or none when the stack is empty.
    Screen* GetCurrentScreen() const;
    // Bottom first.
    std::vector<Screen*> GetScreenStack() const;
    int GetScreenStackCount() const { return static_cast<int>(m_screenStack.size()); }

    void SetRootCanvas(Engine::Canvas* canvas);
    Engine::Canvas* GetCanvas() const { return m_canvas.Get(); }
    Engine::Vector2 GetCanvasRefResolution() const;
    Engine::Vector2 GetCanvasResolution() const;

protected:
    void Init() override {}

private:
    friend class SVCore::Utils::MonoSingleton<ScreenManager>;
    // A fresh, active copy of the template under the root canvas, or none.
    Screen* MakeCopy(const ScreenTemplate& screen);
    void DoScreenSwap(Screen* prevScreen, Screen* newScreen);
    Screen* PopTop();

    Engine::Ref<Engine::Canvas> m_canvas;
    Engine::Ref<Engine::CanvasScaler> m_canvasScaler;
    std::vector<Engine::Ref<Screen>> m_screenStack;
    std::vector<Engine::Ref<Screen>> m_screensToDestroy;
};

}  // namespace SVUserInterface
