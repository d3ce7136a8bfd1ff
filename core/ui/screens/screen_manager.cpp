/*
 * Builds screens from templates, stacks them and retires those that leave. Pushing and replacing
 * make the copy first and touch the stack only once it exists, so a failed copy changes nothing.
 * Each change then ends in DoScreenSwap, which hides the previous screen and empties the destroy
 * queue. Stack entries are handles that can go dead, so lookups pass over dead ones.
 */
#include "core/ui/screens/screen_manager.h"

#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/transform.h"

namespace SVUserInterface {

ScreenManager::ScreenTemplate ScreenManager::GetScreenModel(std::string_view path) {
    return Engine::Resources::LoadPrefab(path);
}

Screen* ScreenManager::MakeCopy(const ScreenTemplate& screen) {
    Engine::Canvas* canvas = m_canvas.Get();
    if (!canvas || !screen) return nullptr;
    Engine::GameObject* copy = Engine::Instantiate(screen);
    if (!copy) return nullptr;
    Screen* made = copy->GetComponent<Screen>();
    // Checked before the copy is parented, so a template without a Screen never reaches the
    // canvas.
    if (!made) {
        Engine::Log::Error("Screen template has no screen component; nothing was shown");
        Engine::DestroyImmediate(copy);
        return nullptr;
    }
    copy->GetTransform()->SetParent(canvas->GetTransform(), false);
    copy->GetTransform()->SetAsLastSibling();
    return made;
}

// Discards dead entries on the way down and removes the first live one, leaving its destruction to
// the caller. With a live A below a destroyed B, B's entry is dropped and A is returned.
Screen* ScreenManager::PopTop() {
    while (!m_screenStack.empty()) {
        Engine::Ref<Screen> top = m_screenStack.back();
        m_screenStack.pop_back();
        if (Screen* screen = top.Get()) return screen;
    }
    return nullptr;
}

void ScreenManager::DoScreenSwap(Screen* prevScreen, Screen* newScreen) {
    (void)newScreen;
    // A screen that was pushed over is hidden here without being queued, so it stays in the stack.
    if (prevScreen) prevScreen->GetGameObject()->SetActive(false);
    // Queued screens are hidden too, since a replacement may cut several at once and Destroy only
    // takes effect at the end of the frame.
    for (const auto& queued : m_screensToDestroy)
        if (Screen* screen = queued.Get()) {
            screen->GetGameObject()->SetActive(false);
            Engine::Destroy(screen->GetGameObject());
        }
    m_screensToDestroy.clear();
}

Screen* ScreenManager::PushScreen(std::string_view screenDir, bool pushBehind) {
    return PushScreen(GetScreenModel(screenDir), pushBehind);
}

Screen* ScreenManager::PushScreen(const ScreenTemplate& screen, bool pushBehind) {
    Screen* copy = MakeCopy(screen);
    if (!copy) return nullptr;
    // Read before the copy is stacked; afterwards the copy would be found as its own predecessor
    // and hidden by the swap.
    Screen* previous = GetCurrentScreen();
    m_screenStack.emplace_back(copy);
    // MakeCopy left the copy as the last child; with pushBehind it takes over the previous
    // screen's sibling index instead.
    if (pushBehind && previous) copy->GetTransform()->SetSiblingIndex(previous->GetTransform()->GetSiblingIndex());
    DoScreenSwap(previous, copy);
    return copy;
}

Screen* ScreenManager::ReplaceScreen(std::string_view screenDir, bool pushBehind) {
    return ReplaceScreen(GetScreenModel(screenDir), pushBehind);
}

Screen* ScreenManager::ReplaceScreen(const ScreenTemplate& screen, bool pushBehind) {
    Screen* copy = MakeCopy(screen);
    if (!copy) return nullptr;
    // With no live screen to pop, the call acts like a push.
    Screen* old = PopTop();
    if (pushBehind && old) copy->GetTransform()->SetSiblingIndex(old->GetTransform()->GetSiblingIndex());
    if (old) m_screensToDestroy.emplace_back(old);
    m_screenStack.emplace_back(copy);
    DoScreenSwap(old, copy);
    return copy;
}

Screen* ScreenManager::ReplaceScreenAtStackLevel(std::string_view screenDir, int stackLevel) {
    return ReplaceScreenAtStackLevel(GetScreenModel(screenDir), stackLevel);
}

Screen* ScreenManager::ReplaceScreenAtStackLevel(const ScreenTemplate& screen, int stackLevel) {
    Screen* copy = MakeCopy(screen);
    if (!copy) return nullptr;
    Screen* old = GetCurrentScreen();
    // The level is the number of bottom entries to keep, dead ones included, and a negative level
    // counts as 0. With five entries and level 2, the upper three go and the copy becomes the
    // third. A level at or above the stack's size cuts nothing, so the copy lands on top.
    const std::size_t keep = stackLevel < 0 ? 0 : static_cast<std::size_t>(stackLevel);
    while (m_screenStack.size() > keep) {
        Engine::Ref<Screen> top = m_screenStack.back();
        m_screenStack.pop_back();
        if (top) m_screensToDestroy.push_back(top);
    }
    m_screenStack.emplace_back(copy);
    DoScreenSwap(old, copy);
    return copy;
}

void ScreenManager::PopScreen() {
    Screen* popped = PopTop();
    if (!popped) return;
    m_screensToDestroy.emplace_back(popped);
    DoScreenSwap(popped, nullptr);
}

Screen* ScreenManager::GetCurrentScreen() const {
    for (auto it = m_screenStack.rbegin(); it != m_screenStack.rend(); ++it)
        if (Screen* screen = it->Get()) return screen;
    return nullptr;
}

// Dead entries are left out, so the list can be shorter than GetScreenStackCount, which counts
// them.
std::vector<Screen*> ScreenManager::GetScreenStack() const {
    std::vector<Screen*> out;
    for (const auto& ref : m_screenStack)
        if (Screen* screen = ref.Get()) out.push_back(screen);
    return out;
}

void ScreenManager::SetRootCanvas(Engine::Canvas* canvas) {
    m_canvas = canvas;
    // Looked up only here; a scaler added to the canvas later is not noticed until this is called
    // again.
    m_canvasScaler = canvas ? canvas->GetGameObject()->GetComponent<Engine::CanvasScaler>() : nullptr;
}

// Zero without a scaler, so check before dividing by the result.
Engine::Vector2 ScreenManager::GetCanvasRefResolution() const {
    const Engine::CanvasScaler* scaler = m_canvasScaler.Get();
    return scaler ? scaler->ReferenceResolution() : Engine::Vector2(0.0f);
}

Engine::Vector2 ScreenManager::GetCanvasResolution() const {
    const Engine::Canvas* canvas = m_canvas.Get();
    return canvas ? canvas->RectSize() : Engine::Vector2(0.0f);
}

}  // namespace SVUserInterface
