/*
 * Moves a shown value toward a target in timed steps, in one endless routine that idles while the
 * two are equal.
 */
#include "template/economy/rolling_counter_widget.h"

#include "engine/prefab.h"
#include "engine/time.h"
#include "settings/facade/stelvo.h"

void RollingCounterWidget::SetValue(int64_t newValue, bool animate) {
    // While 40 rolls toward 100, an animated 150 makes the shown value 100 and rolls on from
    // there; repeating 100 leaves the roll undisturbed.
    if (!animate) m_followValue = newValue;
    else if (newValue != m_value) m_followValue = m_value;
    m_value = newValue;
    WriteText();
}

void RollingCounterWidget::OnCloned(const Engine::CloneMap& map) {
    BaseBehaviour::OnCloned(map);
    m_text = map.Map(m_text.Get());
    // Lets the clone start a routine of its own.
    m_rolling = false;
}

void RollingCounterWidget::WriteText() {
    if (auto* text = m_text.Get()) text->SetText(TextOf(m_followValue));
}

void RollingCounterWidget::StartRolling() {
    if (m_rolling) return;
    m_rolling = true;
    StartRoutine(Roll());
}

void RollingCounterWidget::RollStep() {
    // The gap in 128 bits: targets and shown values may lie anywhere in 64 bits.
    const __int128 gap = static_cast<__int128>(m_value) - m_followValue;
    __int128 step = m_valueInterpSpeed == 0 ? 0 : gap / m_valueInterpSpeed;
    // Small gaps divide to 0, so a step of 1 finishes the roll: a gap of 10 at speed 4 closes by
    // 2, 2, then six times 1.
    if (step == 0) step = gap > 0 ? 1 : -1;
    m_followValue = static_cast<int64_t>(m_followValue + step);
    if (m_hapticsEnabled) {
        m_hapticTimer += Engine::Time::DeltaTime();
        if (m_hapticTimer >= m_timeBetweenHaptics) {
            Stelvo::TriggerHaptics(m_hapticType);
            m_hapticTimer -= m_timeBetweenHaptics;
        }
    }
    WriteText();
}

Engine::Routine RollingCounterWidget::Roll() {
    for (;;) {
        if (m_followValue != m_value) RollStep();
        co_await Engine::WaitForSeconds(m_valueDelay);
    }
}
