#pragma once
// UpgradeButton: one registered upgrade on the start screen: its name, level,
// cost and value, bought with coins (MONEY mode) or, while a free offer runs,
// for a rewarded video (VIDEO mode); a hint arrow points at an upgrade the
// player can afford, and a blocker covers the screen while every upgrade's
// hint is on and hints force the upgrade.
//
// Saved per upgrade (sub-key: the upgrade's name): "upgrade_afford_cost"
// (affordable starts since the last coin purchase), "upgrade_unafford_cost"
// (unaffordable video set-ups in a row), "upgrade_purchased" (bought with
// coins once).
//
// Every path works without the animator. A video that finishes after the
// button is gone still upgrades once, through the manager with the name
// captured at the request; nothing reads the destroyed button. Elements and
// the animator are held as handles: a destroyed one is left alone.
//
// The game's "a stage started" event is outside the template: the game
// installs it once (SetGameStartedEvent, a static event of the game's that
// lives for the whole program). Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/events/event.h"
#include "core/ui/ui_animator.h"
#include "core/utils/base_behaviour.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class UpgradeButton : public SVCore::Utils::BaseBehaviour {
public:
    enum class CostType { MONEY = 0, VIDEO = 1 };

    static constexpr float VFX_PRESS_SPAWN_TIME = 1.0f;
    static constexpr const char* ANIM_DEFAULT = "Default";
    static constexpr const char* ANIM_DISABLED = "Disabled";
    static constexpr const char* ANIM_VIDEOREWARD = "VideoReward";
    static constexpr const char* ANIM_MAX = "Max";
    static constexpr const char* ANIM_PRESS = "Press";
    static constexpr const char* AFFORD_COST_KEY = "upgrade_afford_cost";
    static constexpr const char* UNAFFORD_COST_KEY = "upgrade_unafford_cost";
    static constexpr const char* PURCHASED_KEY = "upgrade_purchased";
    static constexpr const char* MAX_TEXT_KEY = "UpgradeButtons.Max";
    static constexpr const char* DEFAULT_COST_FORMAT = "#,##0";

    static void SetGameStartedEvent(SVCore::Events::Event<>* gameStarted) { s_gameStarted = gameStarted; }

    // Scene set-up, before the button is created.
    struct Elements {
        Engine::Text* name = nullptr;
        Engine::Text* level = nullptr;
        Engine::Text* cost = nullptr;
        Engine::Text* value = nullptr;
        Engine::Button* button = nullptr;
        Engine::GameObject* ftueUpgradeArrow = nullptr;
        Engine::GameObject* uiBlocker = nullptr;
        SVUserInterface::UIAnimator* uiAnimator = nullptr;
    };
    void SetElements(const Elements& elements);
    void SetType(std::string type) { m_type = std::move(type); }
    void SetLevelString(std::string format) { m_levelString = std::move(format); }
    void SetCostValueFormat(std::string format) { m_costValueFormat = std::move(format); }
    void SetOnPressVFX(std::shared_ptr<const Engine::Prefab> vfx) { m_onPressVFX = std::move(vfx); }

    const std::string& Type() const { return m_type; }
    CostType GetCostType() const { return m_costType; }
    int64_t UpgradeCost() const { return m_upgradeCost; }

    void OnPressed();
    void PlayPressAnim();
    void UpdateUI();
    bool IsAtLevelCap() const;
    void SetOrder();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
    void OnCloned(const Engine::CloneMap& map) override;

private:
    void OnGameStarted();
    void TrySetUpVideoReward();
    void EnterVideoMode();
    void EnableUpgradeHint(bool enable);
    void SetMaxLevelVisual();
    void SetToDefaultState();
    void SpawnPressVFX();
    bool RandomVideoRewardChance() const;
    void VideoPurchase();
    void CoinPurchase();
    void OnVideoSuccess();
    void AdFailed();
    void Play(const char* state);
    void SetPressable(bool pressable);
    int64_t Balance() const;

    static inline SVCore::Events::Event<>* s_gameStarted = nullptr;

    std::string m_type;
    Engine::Ref<Engine::Text> m_name;
    Engine::Ref<Engine::Text> m_level;
    Engine::Ref<Engine::Text> m_cost;
    Engine::Ref<Engine::Text> m_value;
    std::string m_levelString = "Level {0}";
    std::string m_costValueFormat;
    Engine::Ref<Engine::Button> m_button;
    Engine::Ref<Engine::GameObject> m_FTUEUpgradeArrow;
    Engine::Ref<Engine::GameObject> m_uiBlocker;
    Engine::Ref<SVUserInterface::UIAnimator> m_uiAnimator;
    std::shared_ptr<const Engine::Prefab> m_onPressVFX;

    int64_t m_upgradeCost = 0;
    CostType m_costType = CostType::MONEY;
    SVCore::Events::EventToken m_moneyToken;
    SVCore::Events::EventToken m_gameStartedToken;
    SVCore::Events::Event<>* m_gameStartedEvent = nullptr;
    uint64_t m_buttonListener = 0;
    // Lives as long as the button; a video callback checks it before touching the button.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
