#pragma once
// Player: the burglar's component on its template object. The level manager
// creates one burglar per stage under the stage's spawn parent, places it on
// the spawn point and calls Setup. From then on the burglar turns the drag
// controller's input (IControllable) into its rigid body's velocity, decides
// each frame where it faces (the treasure, a locked enemy, a forced look, the
// free look), crouches and stands up, tests the ground under it, reports
// cover and the stage's volumes by tag, and plays the character's states at
// the stage's key moments. Its companions: the PlayerController on the same
// object, the PlayerCombatHandler of its template and the camera rig
// (PlayerFollower) that the game manager hands back in Setup.
//
// From TreasureCollected on the burglar is out of play: no drag input, and
// the stage's volumes are ignored. Callbacks it hands out reach it through
// its handle and do nothing once it is destroyed.
//
// Lifetime rule: the companions and the forced-look point are held through
// handles; each reads as none once destroyed.

#include <array>
#include <functional>
#include <string>

#include "core/events/event_subscription.h"
#include "engine/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/transform.h"
#include "game/player/i_controllable.h"

namespace SVUserInterface {
class UIAnimator;
}
class PlayerCombatHandler;
class PlayerController;
class PlayerFollower;

class Player : public Engine::Component, public IControllable {
public:
    using Callback = std::function<void()>;

    static constexpr float CROUCHING_TIME = 0.2f;
    static constexpr float GROUNDED_DISTANCE = 4.0f;
    static constexpr float GROUNDED_START_OFFSET_Y = 2.0f;
    static constexpr float STANDING_RAYCAST_LENGTH = 5.5f;
    static constexpr float SPINE_CROUCHED_X_POS = 4.85f;
    static constexpr float PRE_BRIBE_MOVE_AMOUNT = 12.0f;
    static constexpr float VFX_DESTROY_TIME = 1.0f;
    static constexpr float FORCE_ROTATE_TIME = 1.0f;
    static constexpr const char* ANIM_TREASURE_FOUND = "KelvorTreasureFound";
    static constexpr const char* ANIM_KELVOR_UPRIGHT = "KelvorUpRight";
    static constexpr const char* ANIM_KELVOR_BRIBE = "Kelvor-Bribe";
    static constexpr const char* ANIM_KELVOREXTRACTION01 = "KelvorExtraction01";
    static constexpr const char* ANIM_KELVOREXTRACTIONS02 = "KelvorExtractions02";
    static constexpr const char* ANIM_KELVOREXTRACTION03 = "KelvorExtraction03";

    // Template slots.
    void SetUIAnimator(SVUserInterface::UIAnimator* animator);
    void SetCombatHandlerSlot(PlayerCombatHandler* handler);
    void SetSpine(Engine::Transform* spine) { m_spine = spine; }

    void Setup();
    void SetPlayerSpeed();
    float Speed() const { return m_speed; }

    void ControlChanged(const Engine::Vector3& offset) override;
    void ControlStop() override;
    void ControlStart() override;

    void ResetVelocity();
    void PlayAnimation(const std::string& animName, float crossFadeTime = 0.0f, Callback callback = {});
    void ToggleCrouch(bool isCrouched);
    bool IsGrounded() const { return m_isGrounded; }
    bool IsCrouched() const { return m_isCrouched; }
    bool IsCrouching() const { return m_isCrouching; }
    bool CanStand() const { return m_canStand; }
    void SetCanStand(bool canStand) { m_canStand = canStand; }
    void SetLookDirection(const Engine::Vector3& v) { m_lookDir = v; }
    void SetFreeLookDirection(const Engine::Vector3& v) { m_freeLookDir = v; }
    Engine::Vector3 LookDirection() const { return m_lookDir; }
    Engine::Vector3 FreeLookDirection() const { return m_freeLookDir; }
    Engine::Vector3 GetInputSpeeds() const;
    Engine::Vector3 GetHalfHeightPos() const;
    float GetDistanceTravelled() const { return m_distanceFromStart; }
    void TakeControl(bool takeControl);
    bool HasControl() const { return m_hasControl; }
    void ForceRotate(const Engine::Quaternion& rotation);
    bool IsForcedRotating() const { return m_forcedRotating; }
    void LookAtTransformWithCallback(Engine::Transform* lookAtTransform, float time = 0.0f, Callback callback = {});
    void LookAtTriggerTransform(Engine::Transform* lookAtTransform, Callback toggledCallback);
    void ResetFollowerXRot();
    void Bribe();
    void TreasureCollected();
    void PlayExtractionAnim(Callback callback);

    PlayerCombatHandler* CombatHandler() const;
    bool IsBehindCover() const { return m_isBehindCover; }
    bool IsMoving() const { return m_isMoving; }
    bool IsInitialised() const { return m_isInitialised; }
    bool IsLevelComplete() const { return m_levelComplete; }
    bool IsOutOfPlay() const { return m_outOfPlay; }
    Engine::Rigidbody* PlayerBody() const { return m_body.Get(); }
    PlayerFollower* Follower() const;
    // The camera rig's world position (the burglar's own position without a rig).
    Engine::Vector3 HeadPos() const;
    int32_t WallLayerMask() const { return m_wallLayerMask; }

protected:
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Engine::Ref<Engine::Collider> other) override;
    void OnTriggerExit(Engine::Ref<Engine::Collider> other) override;
    void OnDestroy() override;

private:
    bool MayMove() const;
    void CameraFollowerLookAt(Engine::Vector3 yRotLook, const Engine::Vector3& xRotLook, bool lockPlayerLean = true);
    void TurnTowardsLookDirection(float dt);
    void AdvanceCrouch(float dt);
    void TryToStand();
    void GroundedTest();
    void SetXRotOffset(float degrees);
    void HandleGameStarted();
    void HandleDestroyTreasureItem();
    void HandlePreBribe();
    void HandleUpgradeUpgraded(const std::string& upgrade);
    Engine::Routine ForcedRotation(Engine::Quaternion target);
    Engine::Routine TimedLook(Engine::Ref<Engine::Transform> target, float time, Callback callback);

    std::array<std::string, 3> m_extractionAnims = {ANIM_KELVOREXTRACTION01, ANIM_KELVOREXTRACTIONS02,
                                                    ANIM_KELVOREXTRACTION03};
    Engine::Ref<SVUserInterface::UIAnimator> m_uiAnimator;
    Engine::Ref<PlayerCombatHandler> m_combatHandler;
    Engine::Ref<Engine::Transform> m_spine;
    bool m_isBehindCover = false;
    bool m_isMoving = false;
    Engine::Ref<Engine::Rigidbody> m_body;
    Engine::Vector3 m_inputOffset{0.0f};
    Engine::Vector3 m_lookDir{0.0f, 0.0f, 1.0f};
    Engine::Vector3 m_freeLookDir{0.0f, 0.0f, 1.0f};
    Engine::Vector3 m_spineStartPos{0.0f};
    float m_speed = 0.0f;
    float m_startColliderHeight = 0.0f;
    Engine::Vector3 m_startColliderCenter{0.0f};
    float m_crouchingT = 0.0f;
    float m_turnSpeed = 0.0f;
    int32_t m_wallLayerMask = 0;
    bool m_isInitialised = false;
    bool m_levelComplete = false;
    bool m_outOfPlay = false;
    bool m_isGrounded = true;
    bool m_isCrouched = false;
    bool m_isCrouching = false;
    bool m_hasControl = true;
    bool m_canStand = false;
    Engine::Ref<PlayerController> m_playerController;
    Engine::Ref<PlayerFollower> m_playerFollower;
    Engine::Ref<Engine::Transform> m_forceLookTransform;
    Callback m_reachedLookAtCallback;
    Engine::Ref<Engine::CapsuleCollider> m_collider;
    Engine::Vector3 m_startPos{0.0f};
    float m_distanceFromStart = 0.0f;
    bool m_forcedRotating = false;
    Engine::RoutineHandle m_forcedRotation;
    SVCore::Events::EventSubscription m_onUpgradeUpgraded;
    SVCore::Events::EventSubscription m_onEarnedTaser;
    SVCore::Events::EventSubscription m_onGameStarted;
    SVCore::Events::EventSubscription m_onDestroyTreasureItem;
    SVCore::Events::EventSubscription m_onPreBribe;
};
