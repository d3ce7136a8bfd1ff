/*
 * Drives a button that buys levels of one upgrade, paid for with money or by watching a reward ad.
 * Awake subscribes to money changes and presses, Start counts affordable starts and may switch to
 * video mode, and UpdateUI redraws everything from UpgradeManager whenever something changes. A
 * press goes by m_costType to CoinPurchase or VideoPurchase, which raise the level in the manager
 * and refresh the button. UpdateUI also caches the current price in m_upgradeCost, which the
 * balance tests elsewhere rely on. Counters that must outlast the button are stored through Stelvo
 * under its type.
 */
#include "template/upgrades/upgrade_button.h"

#include "core/facade/kestrun.h"
#include "core/stats/use_stats_manager.h"
#include "core/text/composite_format.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/transform.h"
#include "settings/facade/stelvo.h"
#include "template/economy/simple_bank.h"
#include "template/upgrades/upgrade_manager.h"

using SVGameplay::UpgradeManager;

namespace {

UpgradeManager* Manager() { return UpgradeManager::Instance(); }

// Answers 0 when the core or its stats are missing, so TrySetUpVideoReward then goes on only if
// the required number of plays is 0 or less.
int32_t GamesPlayedThisBoot() {
    auto* core = SVCore::Kestrun::Core();
    auto* stats = core ? core->GetUseStats() : nullptr;
    return stats ? stats->GetNumberOfPlaysThisBoot() : 0;
}

}  // namespace

void UpgradeButton::SetElements(const Elements& e) {
    m_name = e.name;
    m_level = e.level;
    m_cost = e.cost;
    m_value = e.value;
    m_button = e.button;
    m_FTUEUpgradeArrow = e.ftueUpgradeArrow;
    m_uiBlocker = e.uiBlocker;
    m_uiAnimator = e.uiAnimator;
}

// A missing bank counts as an empty one, so any positive cost is unaffordable.
int64_t UpgradeButton::Balance() const {
    SimpleBank* bank = SimpleBank::Instance();
    return bank ? bank->Money() : 0;
}

void UpgradeButton::Awake() {
    m_moneyToken = SimpleBank::MoneyValueChanged.Subscribe([this](int64_t) { UpdateUI(); });
    if (s_gameStarted) {
        // The event itself is remembered, so OnDestroy unsubscribes from the one subscribed to
        // here even if s_gameStarted has since changed.
        m_gameStartedEvent = s_gameStarted;
        m_gameStartedToken = m_gameStartedEvent->Subscribe([this] { OnGameStarted(); });
    }
    if (auto* button = m_button.Get()) m_buttonListener = button->AddListener([this] { OnPressed(); });
    // The name is written only here; UpdateUI doesn't refresh it, so m_type must be set before
    // Awake.
    if (auto* name = m_name.Get())
        if (UpgradeManager* manager = Manager()) name->SetText(manager->GetName(m_type));
}

void UpgradeButton::OnCloned(const Engine::CloneMap& map) {
    BaseBehaviour::OnCloned(map);
    m_name = map.Map(m_name.Get());
    m_level = map.Map(m_level.Get());
    m_cost = map.Map(m_cost.Get());
    m_value = map.Map(m_value.Get());
    m_button = map.Map(m_button.Get());
    m_FTUEUpgradeArrow = map.Map(m_FTUEUpgradeArrow.Get());
    m_uiBlocker = map.Map(m_uiBlocker.Get());
    m_uiAnimator = map.Map(m_uiAnimator.Get());
    // The copy is a button of its own: its own life flag and subscriptions.
    m_alive = std::make_shared<bool>(true);
    // Dropped without unsubscribing: a token copied from the original still belongs to it, and
    // using it in the copy's OnDestroy would cut the original off.
    m_moneyToken = {};
    m_gameStartedToken = {};
    m_gameStartedEvent = nullptr;
    m_buttonListener = 0;
}

void UpgradeButton::OnEnable() { UpdateUI(); }

void UpgradeButton::Start() {
    SetOrder();
    UpgradeManager* manager = Manager();
    if (!manager) return;
    // Must precede the UpdateUI below, which formats the level number into this string.
    if (manager->Localised()) m_levelString = Stelvo::GetLocalisedText(m_levelString);
    // Tests against the cost cached by the last UpdateUI, which OnEnable calls. The count feeds
    // the hint threshold in UpdateUI, and a money purchase sets it back to 0.
    if (Balance() >= m_upgradeCost) Stelvo::IncrementAndSetInt(AFFORD_COST_KEY, m_type);
    if (!manager->GetCostAdLocation(m_type).empty()) TrySetUpVideoReward();
    UpdateUI();
}

// The life flag is cleared first, so an ad or animation callback that arrives later finds it false
// and leaves this object alone, even while the shared pointer still exists.
void UpgradeButton::OnDestroy() {
    *m_alive = false;
    if (m_moneyToken) SimpleBank::MoneyValueChanged.Unsubscribe(m_moneyToken);
    if (m_gameStartedToken && m_gameStartedEvent) m_gameStartedEvent->Unsubscribe(m_gameStartedToken);
    if (auto* button = m_button.Get(); button && m_buttonListener) button->RemoveListener(m_buttonListener);
    m_moneyToken = {};
    m_gameStartedToken = {};
    BaseBehaviour::OnDestroy();
}

// Clears the stored count of unaffordable starts when an ad offer isn't meant to persist. The
// button itself stays in video mode; only later calls of TrySetUpVideoReward see the cleared
// count.
void UpgradeButton::OnGameStarted() {
    UpgradeManager* manager = Manager();
    if (manager && !manager->GetAdPersists(m_type) && m_costType == CostType::VIDEO)
        Stelvo::SetInt(UNAFFORD_COST_KEY, 0, m_type);
}

void UpgradeButton::Play(const char* state) {
    if (auto* animator = m_uiAnimator.Get()) animator->PlayAnimation(state);
}

void UpgradeButton::SetPressable(bool pressable) {
    if (auto* button = m_button.Get()) button->SetInteractable(pressable);
}

// Offers the ad only after enough plays this boot and enough starts at which the cost was out of
// reach. One affordable start puts that count back to 0.
void UpgradeButton::TrySetUpVideoReward() {
    UpgradeManager* manager = Manager();
    if (!manager) return;
    if (GamesPlayedThisBoot() < manager->GetGamesPlayedThisBootForVideoReward(m_type)) return;
    m_upgradeCost = manager->GetCost(m_type, -1);
    if (Balance() >= m_upgradeCost) {
        Stelvo::SetInt(UNAFFORD_COST_KEY, 0, m_type);
        return;
    }
    const int32_t unaffordable = Stelvo::IncrementAndSetInt(UNAFFORD_COST_KEY, m_type);
    const int32_t target = manager->GetCantAffordVideoRewardTarget(m_type);
    // With a target of 3, a count of 2 returns and 3 enters video mode. A negative target turns
    // the offer off, though the count has still been raised.
    if (target < 0 || unaffordable < target) return;
    EnterVideoMode();
}

// The button has to be made pressable by hand, since a price out of reach normally disables it.
// UpdateUI then leaves that state alone while m_costType is VIDEO, unless the level cap is
// reached.
void UpgradeButton::EnterVideoMode() {
    m_costType = CostType::VIDEO;
    Play(ANIM_VIDEOREWARD);
    SetPressable(true);
    Stelvo::IncreaseRewardAdOfferedCount();
}

void UpgradeButton::UpdateUI() {
    UpgradeManager* manager = Manager();
    // For an unregistered type nothing is redrawn and m_upgradeCost keeps its old value.
    if (!manager || !manager->IsRegistered(m_type)) return;
    const int32_t current = manager->GetLevel(m_type);
    // Levels are stored from 0 but shown from 1: level 0 with "Level {0}" reads "Level 1".
    if (auto* level = m_level.Get())
        level->SetText(SVCore::Utils::CompositeFormat::Format(m_levelString, {std::to_string(current + 1)}));
    m_upgradeCost = manager->GetCost(m_type, current);
    if (auto* cost = m_cost.Get())
        cost->SetText(manager->GetCostFormatted(m_type, current,
                                                m_costValueFormat.empty() ? DEFAULT_COST_FORMAT : m_costValueFormat));
    if (auto* value = m_value.Get()) value->SetText(manager->GetValueFormatted(m_type, current));

    const bool atCap = manager->IsAtLevelCap(m_type);
    const bool affordable = Balance() >= m_upgradeCost;
    // The hint is off at the cap. With a threshold of 3, three counted starts and enough money, it
    // comes on even for a type bought before; in video mode that case leaves it as it was.
    // Otherwise it shows only while the upgrade is affordable and has not yet been bought with
    // money.
    if (m_FTUEUpgradeArrow) {
        const int32_t attempts = Stelvo::GetInt(AFFORD_COST_KEY, 0, m_type);
        const int32_t threshold = manager->GetAttemptsWhilstAvailableBeforeUpgradeHint(m_type);
        if (atCap) {
            EnableUpgradeHint(false);
        } else if (threshold != -1 && attempts >= threshold && affordable) {
            if (m_costType != CostType::VIDEO) EnableUpgradeHint(true);
        } else {
            EnableUpgradeHint(affordable && !Stelvo::GetBool(PURCHASED_KEY, false, m_type));
        }
    }
    // Comes after the texts above, so the maximum label replaces the level and cost just written.
    if (atCap) {
        SetMaxLevelVisual();
    } else if (m_costType == CostType::MONEY) {
        SetPressable(affordable);
        Play(affordable ? ANIM_DEFAULT : ANIM_DISABLED);
    }
}

void UpgradeButton::EnableUpgradeHint(bool enable) {
    UpgradeManager* manager = Manager();
    if (!manager) return;
    // The manager is told first because AreAllHintsActive below has to take this change into
    // account.
    manager->SetUpgradeHintActive(m_type, enable);
    if (auto* arrow = m_FTUEUpgradeArrow.Get()) arrow->SetActive(enable);
    if (auto* blocker = m_uiBlocker.Get(); blocker && manager->GetForceUpdateOnHint(m_type))
        blocker->SetActive(manager->AreAllHintsActive());
}

void UpgradeButton::SetMaxLevelVisual() {
    const std::string max = Stelvo::GetLocalisedText(MAX_TEXT_KEY);
    if (auto* level = m_level.Get()) level->SetText(max);
    if (auto* cost = m_cost.Get()) cost->SetText(max);
    SetPressable(false);
    Play(ANIM_MAX);
}

// Changes only the animation, not whether the button can be pressed. A balance equal to the cost
// counts as affordable.
void UpgradeButton::SetToDefaultState() { Play(Balance() < m_upgradeCost ? ANIM_DISABLED : ANIM_DEFAULT); }

bool UpgradeButton::IsAtLevelCap() const {
    UpgradeManager* manager = Manager();
    return manager && manager->IsAtLevelCap(m_type);
}

void UpgradeButton::SetOrder() {
    UpgradeManager* manager = Manager();
    if (!manager || !manager->IsRegistered(m_type)) return;
    const int32_t order = manager->GetOrder(m_type);
    // A negative order leaves the button at its place among its siblings.
    if (order >= 0) GetTransform()->SetSiblingIndex(order);
}

void UpgradeButton::OnPressed() {
    if (m_costType == CostType::VIDEO) VideoPurchase();
    else CoinPurchase();
}

void UpgradeButton::PlayPressAnim() {
    auto* animator = m_uiAnimator.Get();
    if (!animator) return;
    std::weak_ptr<bool> alive = m_alive;
    animator->PlayAnimation(ANIM_PRESS, [this, alive] {
        if (auto a = alive.lock(); a && *a) SetToDefaultState();
    });
}

void UpgradeButton::CoinPurchase() {
    UpgradeManager* manager = Manager();
    SimpleBank* bank = SimpleBank::Instance();
    // Purchase stands last so that the short circuit takes no money when a manager or bank is
    // missing or the cap is reached.
    if (!manager || !bank || IsAtLevelCap() || !bank->Purchase(m_upgradeCost)) {
        SetPressable(false);
        return;
    }
    if (auto* audio = SVCore::Kestrun::Audio())
        if (auto list = audio->AudioSoundList()) Stelvo::PlayOneShotSFX(list->UpgradeButton, 1.0f, 2, 1.0f);
    Stelvo::SetInt(AFFORD_COST_KEY, 0, m_type);
    SpawnPressVFX();
    manager->Upgrade(m_type, false);
    Stelvo::SetInt(UNAFFORD_COST_KEY, 0, m_type);
    // Stored before UpdateUI, which reads it to decide whether the first-purchase hint still
    // shows.
    if (!Stelvo::GetBool(PURCHASED_KEY, false, m_type)) Stelvo::SetBool(PURCHASED_KEY, true, m_type);
    // Loads the next level's cost into m_upgradeCost; the animation choice and the video offer
    // below compare the balance with that, not with the price just paid.
    UpdateUI();
    if (m_uiAnimator) {
        if (IsAtLevelCap()) SetMaxLevelVisual();
        else SetToDefaultState();
    }
    // The chance is drawn only when the next level is already out of reach and the type allows the
    // offer.
    if (Balance() < m_upgradeCost && manager->GetFreeUpgradeAfterUpgrading(m_type) && RandomVideoRewardChance() &&
        !manager->GetCostAdLocation(m_type).empty())
        EnterVideoMode();
}

// The draw starts at 0 and must be below the type's chance, so a chance of 0 never succeeds.
bool UpgradeButton::RandomVideoRewardChance() const {
    UpgradeManager* manager = Manager();
    return manager && Engine::Random::Range(0, UpgradeManager::MAX_CHANCE_FREE_UPGRADE) <
                          manager->GetFreeUpgradeAfterUpgradingChance(m_type);
}

void UpgradeButton::VideoPurchase() {
    UpgradeManager* manager = Manager();
    if (!manager) return;
    // Copied by value because the success callback may need it after the button, and m_type with
    // it, has gone.
    const std::string type = m_type;
    std::weak_ptr<bool> alive = m_alive;
    Stelvo::ShowRewardAd(
        manager->GetCostAdLocation(m_type),
        [this, alive, type] {
            if (auto a = alive.lock(); a && *a) {
                OnVideoSuccess();
                return;
            }
            // The button is gone: the upgrade is still granted, once.
            Stelvo::SetInt(UNAFFORD_COST_KEY, 0, type);
            if (UpgradeManager* m = UpgradeManager::Instance()) m->Upgrade(type, true);
        },
        [this, alive] {
            if (auto a = alive.lock(); a && *a) AdFailed();
        });
}

void UpgradeButton::OnVideoSuccess() {
    Stelvo::SetInt(UNAFFORD_COST_KEY, 0, m_type);
    if (UpgradeManager* manager = Manager()) manager->Upgrade(m_type, true);
    // Has to come before UpdateUI, which sets pressability and the money animation only in MONEY
    // mode.
    m_costType = CostType::MONEY;
    UpdateUI();
    SetToDefaultState();
    SpawnPressVFX();
}

// The cost type stays VIDEO, so the next press asks for the ad again.
void UpgradeButton::AdFailed() { UpdateUI(); }

// The copy is placed under the button's transform, switched on explicitly in case the prefab is
// stored inactive, and handed to a delayed Destroy so that repeated purchases don't pile up
// effects.
void UpgradeButton::SpawnPressVFX() {
    if (!m_onPressVFX) return;
    Engine::GameObject* copy = Engine::Instantiate(m_onPressVFX, GetTransform());
    if (!copy) return;
    copy->SetActive(true);
    Engine::Destroy(copy, VFX_PRESS_SPAWN_TIME);
}
