#pragma once
// SoundToggleWidget: a button that switches music and sound effects together,
// showing m_on while music plays and m_off otherwise. A press sets both to the
// opposite of the music's state (the effects' own state is not read).
// The two objects are held as handles: a destroyed one is left alone.

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"

class SoundToggleWidget : public Engine::Component {
public:
    void SetObjects(Engine::GameObject* on, Engine::GameObject* off) {
        m_on = on;
        m_off = off;
    }
    void OnMusicTooglePressed();

protected:
    void Start() override { Show(); }
    void OnCloned(const Engine::CloneMap& map) override;

private:
    void Show();

    Engine::Ref<Engine::GameObject> m_on;
    Engine::Ref<Engine::GameObject> m_off;
};
