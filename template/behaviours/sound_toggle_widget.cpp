/*
 * Flips music and effects together and redraws from the audio state. Without an audio service the
 * music counts as off.
 */
#include "template/behaviours/sound_toggle_widget.h"

#include "core/facade/kestrun.h"
#include "engine/prefab.h"

namespace {

bool MusicEnabled() {
    auto* audio = SVCore::Kestrun::Audio();
    return audio && audio->MusicEnabled();
}

}  // namespace

void SoundToggleWidget::OnMusicTooglePressed() {
    const bool enabled = !MusicEnabled();
    if (auto* audio = SVCore::Kestrun::Audio()) {
        audio->SetMusicEnabled(enabled);
        audio->SetSFXEnabled(enabled);
    }
    // Show reads the state again, so the objects follow what the audio service reports, not the
    // value requested above.
    Show();
}

void SoundToggleWidget::OnCloned(const Engine::CloneMap& map) {
    // Maps the handles so that a copy switches its own objects.
    m_on = map.Map(m_on.Get());
    m_off = map.Map(m_off.Get());
}

void SoundToggleWidget::Show() {
    const bool enabled = MusicEnabled();
    if (auto* on = m_on.Get()) on->SetActive(enabled);
    if (auto* off = m_off.Get()) off->SetActive(!enabled);
}
