/*
 * Runs the burglar's movement, facing, posture and stage reactions. Awake gathers components and
 * starting poses, and Setup then links the controller and camera rig and lets Update work. Drag
 * calls write the body's velocity directly, while Update picks a look direction, advances the
 * crouch, turns the body and finally tests the ground, so the next input and the next frame use
 * that result. Volumes, events and routines mostly just change the look directions and flags that
 * Update reads; the forced rotation suspends Update while it runs.
 */
#include "game/player/player.h"

#include <algorithm>
#include <cmath>

#include "core/ui/ui_animator.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/prefab.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "core/input/sv_input.h"
#include "core/save_data/buckets/bucket_gameplay.h"
#include "game/events/gameplay_events.h"
#include "game/names/layers.h"
#include "game/player/player_combat_handler.h"
#include "game/player/player_controller.h"
#include "game/player/player_follower.h"
#include "game/player/player_hub.h"
#include "game/player/player_triggers.h"
#include "game/screens/game_screens.h"
#include "game/names/tags.h"
#include "game/upgrades/player_upgrades.h"
#include "template/upgrades/upgrade_manager.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/gameplay/player_settings.h"

using Engine::Quaternion;
using Engine::Vector3;
namespace Math = Engine::Math;

namespace {

// Compares against a tiny length rather than exact zero, because directions come out of float
// arithmetic and a nearly zero one has no usable heading.
bool IsZero(const Vector3& v) { return glm::length(v) < Math::TINY_LENGTH; }

}  // namespace

void Player::SetUIAnimator(SVUserInterface::UIAnimator* animator) { m_uiAnimator = animator; }
void Player::SetCombatHandlerSlot(PlayerCombatHandler* handler) { m_combatHandler = handler; }
PlayerCombatHandler* Player::CombatHandler() const { return m_combatHandler.Get(); }
PlayerFollower* Player::Follower() const { return m_playerFollower.Get(); }

Vector3 Player::HeadPos() const {
    if (PlayerFollower* rig = m_playerFollower.Get()) return rig->GetTransform()->Position();
    return GetTransform()->Position();
}

void Player::Awake() {
    Engine::GameObject* object = GetGameObject();
    // The components are looked up once and kept as handles; each later use checks for none, so a
    // burglar lacking one skips that part of the work.
    m_body = object->GetComponent<Engine::Rigidbody>();
    m_playerController = object->GetComponent<PlayerController>();
    m_collider = object->GetComponent<Engine::CapsuleCollider>();
    m_onUpgradeUpgraded = SVCore::Events::EventSubscription(SVGameplay::UpgradeManager::UpgradeUpgraded, this,
                                                            &Player::HandleUpgradeUpgraded);
    // Earning the taser runs the same handler as the game start, so the combat handler is
    // initialised again.
    m_onEarnedTaser = SVCore::Events::EventSubscription(GameplayEvents::PlayerEarnedTaser, this,
                                                        &Player::HandleGameStarted);
    m_onGameStarted = SVCore::Events::EventSubscription(GameplayEvents::GameStarted, this, &Player::HandleGameStarted);
    m_onDestroyTreasureItem = SVCore::Events::EventSubscription(GameplayEvents::DestroyTreasureItemEvent, this,
                                                                &Player::HandleDestroyTreasureItem);
    m_onPreBribe = SVCore::Events::EventSubscription(GameplayEvents::PlayerPreBribe, this, &Player::HandlePreBribe);
    SetPlayerSpeed();

    // The burglar first faces the way its stage piece faces.
    Engine::Transform* parent = GetTransform()->Parent();
    // Both directions start equal; otherwise the first Update would turn the burglar towards the
    // default world forward.
    m_lookDir = m_freeLookDir = parent ? parent->Forward() : GetTransform()->Forward();

    if (Engine::CapsuleCollider* capsule = m_collider.Get()) {
        // The standing pose is the base of every crouch blend. Blending from the current values
        // instead would shrink the capsule further each frame.
        m_startColliderCenter = capsule->Center();
        m_startColliderHeight = capsule->Height();
    }
    if (const auto document = Stelvo::GetGameSettings())
        if (document->playerSettings) m_turnSpeed = document->playerSettings->turnSpeed;
    m_startPos = GetTransform()->Position();
    // It is the spine's parent that moves when crouching, so the parent's local position is the
    // one remembered.
    if (Engine::Transform* spine = m_spine.Get())
        if (Engine::Transform* spineParent = spine->Parent()) m_spineStartPos = spineParent->LocalPosition();
    // Glass is not in this mask; HandlePreBribe adds it for its own ray.
    m_wallLayerMask |= Engine::LayerMask::GetMask({Layers::DEFAULT, Layers::ENVIRONMENT, Layers::ENVIRONMENT_NO_RAGDOLL});
}

void Player::OnDestroy() {
    // The subscriptions call into this object, so they end with it.
    m_onUpgradeUpgraded.Reset();
    m_onEarnedTaser.Reset();
    m_onGameStarted.Reset();
    m_onDestroyTreasureItem.Reset();
    m_onPreBribe.Reset();
}

void Player::Setup() {
    // From here on the controller can deliver drag calls. The rig is fetched next because head
    // position, pitch and crouch all go through it.
    if (PlayerController* controller = m_playerController.Get()) controller->RegisterControllable(this);
    m_playerFollower = PlayerHub::RegisterPlayerToFollower(this);
    // The walked distance counts from where the level manager placed the burglar.
    m_startPos = GetTransform()->Position();
    m_distanceFromStart = 0.0f;
    // Update returns at once until this is set, so nothing turns or tests the ground before the
    // burglar has been placed.
    m_isInitialised = true;
    m_hasControl = true;
}

// The speed is cached in m_speed, so a changed upgrade has no effect until this is called again.
void Player::SetPlayerSpeed() { m_speed = PlayerUpgrades::GetPlayerSpeed(); }

// ---- drag input ----

void Player::ControlStart() { m_isMoving = true; }

void Player::ControlStop() {
    m_isMoving = false;
    // Clearing the offset makes GetInputSpeeds report no input, besides stopping the body.
    m_inputOffset = Vector3(0.0f);
    ResetVelocity();
}

// Every condition must hold. m_isMoving is among them, so an offset that arrives without a started
// drag is refused; a missing combat handler counts as not caught.
bool Player::MayMove() const {
    const PlayerCombatHandler* combat = m_combatHandler.Get();
    const bool caught = combat && combat->IsCaught();
    return !caught && m_hasControl && !m_levelComplete && !m_outOfPlay && m_isGrounded && m_isMoving;
}

void Player::ControlChanged(const Vector3& offset) {
    if (!MayMove()) {
        // A refused input also stops the body, so a catch or a lost footing in mid-drag does not
        // leave the last velocity running. m_inputOffset keeps its last accepted value.
        ResetVelocity();
        return;
    }
    m_inputOffset = offset;
    Engine::Rigidbody* body = m_body.Get();
    if (!body) return;
    Engine::Transform* t = GetTransform();
    // The offset is relative to the burglar's facing: with speed 5 and offset (0.6, 0, 0.8) the
    // body moves 4 forward and 3 to the right.
    Vector3 velocity = t->Forward() * (m_speed * offset.z) + t->Right() * (m_speed * offset.x);
    // The body's own vertical speed is kept, so walking does not cancel gravity.
    velocity.y = body->Velocity().y;
    body->SetVelocity(velocity);
}

void Player::ResetVelocity() {
    Engine::Rigidbody* body = m_body.Get();
    if (!body) return;
    // Falling is kept but rising is cut: a vertical speed of -3 stays -3, while 2 becomes 0.
    // Without this, calling it every frame would hold a falling burglar in the air.
    body->SetVelocity(Vector3(0.0f, std::min(body->Velocity().y, 0.0f), 0.0f));
    body->SetAngularVelocity(Vector3(0.0f));
}

Vector3 Player::GetInputSpeeds() const {
    const PlayerCombatHandler* combat = m_combatHandler.Get();
    // Reports zero during an attack although the drag may go on; the head bobber then has no
    // amplitude and the camera rests at its mid point.
    if (combat && combat->IsAttacking()) return Vector3(0.0f);
    return m_inputOffset;
}

Vector3 Player::GetHalfHeightPos() const {
    const Vector3 position = GetTransform()->Position();
    // Takes x and z from the burglar and only the height from the head: with feet at 0 and head at
    // 6, the result is at 3.
    return position + Vector3(0.0f, (HeadPos().y - position.y) * 0.5f, 0.0f);
}

void Player::TakeControl(bool takeControl) {
    // The argument is the game's view: true takes control away from the user, false gives it back.
    m_hasControl = !takeControl;
    // With the button held, the moving state follows at once, so a drag that outlasts the
    // interruption resumes without a new ControlStart.
    if (SVCore::Input::SVInput::GetMouseButton(0)) m_isMoving = !takeControl;
}

// ---- each frame ----

void Player::Update() {
    // During a forced rotation the routine alone writes the rotation; turning here as well would
    // pull against it.
    if (!m_isInitialised || !m_hasControl || m_forcedRotating) return;
    const float dt = Engine::Time::DeltaTime();
    // Straight-line distance from the start, not path length: walking out and back returns it to
    // zero.
    m_distanceFromStart = glm::distance(m_startPos, GetTransform()->Position());
    // Repeated every frame without a drag, so pushes from other bodies do not leave the burglar
    // sliding.
    if (!m_isMoving) ResetVelocity();
    // In the air no new facing is chosen and the crouch pauses, but the turn below still runs
    // towards the last direction.
    if (m_isGrounded) {
        PlayerCombatHandler* combat = m_combatHandler.Get();
        const bool caught = combat && combat->IsCaught();
        const bool hasTarget = combat && combat->HasTarget();
        if (!caught) {
            if (!m_levelComplete) {
                // The treasure goes before enemies.
                if (const auto treasure = PlayerHub::TreasureToFace(GetTransform()->Position())) {
                    CameraFollowerLookAt(treasure->root, treasure->visual, true);
                } else if (hasTarget) {
                    CameraFollowerLookAt(combat->Target()->halfHeightPos, combat->Target()->headPos, true);
                } else {
                    // With nothing to face, the free look returns and the camera pitch is
                    // levelled, undoing what an earlier target set.
                    m_lookDir = m_freeLookDir;
                    SetXRotOffset(0.0f);
                }
            }
            if (m_isCrouching) AdvanceCrouch(dt);
            // Runs after the choice above and so overrides the treasure or the free look, but
            // never a locked enemy.
            if (Engine::Transform* look = m_forceLookTransform.Get(); look && !hasTarget) {
                SetXRotOffset(0.0f);
                const Vector3 toLook = Math::SafeNormalize(look->Position() - GetTransform()->Position());
                if (!IsZero(toLook)) m_lookDir = toLook;
            }
        } else if (combat->WasCaughtByClosestGuard()) {
            CameraFollowerLookAt(combat->Target()->halfHeightPos, combat->Target()->headPos, true);
        }
        // Waits for the crouch movement to finish and for someone to have allowed standing through
        // SetCanStand.
        if (m_isCrouched && !m_isCrouching && m_canStand) TryToStand();
    }
    TurnTowardsLookDirection(dt);
    GroundedTest();
}

void Player::TurnTowardsLookDirection(float dt) {
    // Only the heading counts; a look direction with height in it would tip the whole body.
    m_lookDir.y = 0.0f;
    if (IsZero(m_lookDir)) return;
    Engine::Transform* t = GetTransform();
    const Vector3 forward = t->Forward();
    Vector3 look = m_lookDir;
    // Exactly opposite: the blend would stay on the line through zero and never
    // turn, so the goal is first turned 1 degree about the up axis.
    const Vector3 flatForward = Math::SafeNormalize(Vector3(forward.x, 0.0f, forward.z));
    const Vector3 flatLook = Math::SafeNormalize(look);
    if (!IsZero(flatForward) && glm::dot(flatForward, flatLook) <= -1.0f + 1e-6f)
        look = Math::AngleAxis(1.0f, Math::UP) * look;
    // Covers a share of the remaining turn each frame, so it slows as it nears the goal: turn
    // speed 5 at 0.02 s gives 0.1. The clamp stops a long frame from overshooting.
    const Vector3 blended = Math::Lerp(forward, look, Math::Clamp01(m_turnSpeed * dt));
    // A zero blend leaves the forward as it is (SetForward refuses a zero vector).
    t->SetForward(blended);
}

void Player::CameraFollowerLookAt(Vector3 yRotLook, const Vector3& xRotLook, bool lockPlayerLean) {
    const Vector3 position = GetTransform()->Position();
    // Two points steer two things: yRotLook turns the body, and xRotLook pitches the camera,
    // measured from the head.
    const Vector3 toPitch = xRotLook - HeadPos();
    // Bringing the point to the burglar's own height leaves a purely horizontal direction.
    if (lockPlayerLean) yRotLook.y = position.y;
    const Vector3 toLook = Math::SafeNormalize(yRotLook - position);
    if (!IsZero(toLook)) m_lookDir = toLook;
    PlayerFollower* rig = m_playerFollower.Get();
    const Vector3 pitchDir = Math::SafeNormalize(toPitch);
    if (!rig || IsZero(pitchDir)) return;
    // The same horizontal offset with the forward's height serves as the zero line for the pitch.
    // With a level forward and a target 4 ahead and 3 up, the angle is about 36.9 degrees in size.
    const Vector3 level(toPitch.x, GetTransform()->Forward().y, toPitch.z);
    rig->ChangeXRot(Math::SignedAngle(level, pitchDir, rig->GetTransform()->Right()));
}

void Player::SetXRotOffset(float degrees) {
    if (PlayerFollower* rig = m_playerFollower.Get()) rig->ChangeXRot(degrees);
}

void Player::ResetFollowerXRot() { SetXRotOffset(0.0f); }

// ---- crouching ----

void Player::ToggleCrouch(bool isCrouched) {
    // Repeated calls with the same state are ignored, so a caller may send it every frame without
    // restarting the movement.
    if (isCrouched == m_isCrouched) return;
    m_isCrouched = isCrouched;
    // The time is not reset: a reversal runs back from where it is.
    m_isCrouching = true;
}

// One timer serves both directions, running up to CROUCHING_TIME when going down and back to zero
// when standing up. Its ratio is 0 standing and 1 crouched, and capsule, spine and camera all use
// it, which keeps them in step.
void Player::AdvanceCrouch(float dt) {
    if (m_isCrouched) {
        m_crouchingT += dt;
        if (m_crouchingT >= CROUCHING_TIME) {
            m_isCrouching = false;
            return;
        }
    } else {
        m_crouchingT -= dt;
        if (m_crouchingT <= 0.0f) {
            m_isCrouching = false;
            return;
        }
    }
    const float ratio = m_crouchingT / CROUCHING_TIME;
    if (Engine::CapsuleCollider* capsule = m_collider.Get()) {
        // At 0.05 s the ratio is 0.25, so a capsule 2 high becomes 1.75. The centre shrinks with
        // it, so the capsule's lower end stays down when its centre is half its height.
        capsule->SetHeight(Math::Lerp(m_startColliderHeight, m_startColliderHeight * 0.5f, ratio));
        Vector3 center = Math::Lerp(m_startColliderCenter, m_startColliderCenter * 0.5f, ratio);
        center.z = 0.0f;
        capsule->SetCenter(center);
    }
    if (Engine::Transform* spine = m_spine.Get())
        if (Engine::Transform* spineParent = spine->Parent())
            spineParent->SetLocalPosition(Math::Lerp(
                m_spineStartPos, Vector3(SPINE_CROUCHED_X_POS, m_spineStartPos.y, m_spineStartPos.z), ratio));
    if (PlayerFollower* rig = m_playerFollower.Get()) rig->Crouch(ratio);
}

void Player::TryToStand() {
    // Looks for a ceiling above the head on the wall layers only; trigger volumes do not block
    // standing.
    if (Engine::Physics::Raycast(HeadPos(), Math::UP, STANDING_RAYCAST_LENGTH, m_wallLayerMask,
                                 Engine::QueryTriggerInteraction::Ignore))
        return;  // something above: stay crouched and try again next frame
    m_isCrouched = false;
    m_isCrouching = true;
    // The permission is used up by one stand, so the next crouch lasts until SetCanStand allows it
    // again.
    m_canStand = false;
}

void Player::GroundedTest() {
    Engine::CapsuleCollider* capsule = m_collider.Get();
    // Without a capsule the last grounded state stays, which is true from the start.
    if (!capsule) return;
    const Engine::Bounds bounds = capsule->GetBounds();
    // Rays start above the capsule's bottom so that a floor level with the feet, or slightly over
    // them, is still hit from above. With the bottom at 10 they run from 12 down to 8.
    const Vector3 centre(bounds.center.x, bounds.Min().y + GROUNDED_START_OFFSET_Y, bounds.center.z);
    const int32_t mask = Engine::LayerMask::GetMask({Layers::ENVIRONMENT, Layers::DEFAULT, Layers::ENVIRONMENT_NO_RAGDOLL});
    // The centre and four side points are tried, and one hit is enough, so a burglar standing
    // partly over an edge still counts as grounded.
    const Vector3 starts[5] = {centre, centre + Vector3(bounds.extents.x, 0.0f, 0.0f),
                               centre - Vector3(bounds.extents.x, 0.0f, 0.0f),
                               centre + Vector3(0.0f, 0.0f, bounds.extents.z),
                               centre - Vector3(0.0f, 0.0f, bounds.extents.z)};
    bool grounded = false;
    for (const Vector3& start : starts)
        if (Engine::Physics::Raycast(start, -Math::UP, GROUNDED_DISTANCE, mask, Engine::QueryTriggerInteraction::Ignore)) {
            grounded = true;
            break;
        }
    m_isGrounded = grounded;
}

// ---- forced and timed looks ----

void Player::ForceRotate(const Quaternion& rotation) {
    // An earlier rotation is stopped first, or two routines would write the rotation in the same
    // frame. The new one starts from wherever the old one had got to.
    if (m_forcedRotation.IsRunning()) StopRoutine(m_forcedRotation);
    m_forcedRotation = StartRoutine(ForcedRotation(rotation));
}

Engine::Routine Player::ForcedRotation(Quaternion target) {
    m_forcedRotating = true;
    const Quaternion start = GetTransform()->Rotation();
    float timer = 0.0f;
    while (true) {
        timer += Engine::Time::DeltaTime();
        GetTransform()->SetRotation(Math::Lerp(start, target, timer / FORCE_ROTATE_TIME));
        if (timer >= FORCE_ROTATE_TIME) break;
        co_await Engine::NextFrame();
    }
    // Cleared only after the full time, which lets Update choose and turn again.
    m_forcedRotating = false;
}

void Player::LookAtTransformWithCallback(Engine::Transform* lookAtTransform, float time, Callback callback) {
    // Passing null ends the forced look. Otherwise it holds after the timed turn too, until it is
    // replaced or a look-at volume is entered.
    m_forceLookTransform = lookAtTransform;
    // The callback runs only with a positive time and a real point; in other cases only the forced
    // look is set. The positive time also keeps the division in TimedLook valid.
    if (time > 0.0f && lookAtTransform) StartRoutine(TimedLook(Engine::Ref<Engine::Transform>(lookAtTransform), time, std::move(callback)));
}

Engine::Routine Player::TimedLook(Engine::Ref<Engine::Transform> target, float time, Callback callback) {
    const Vector3 startForward = GetTransform()->Forward();
    Vector3 direction(0.0f);
    // The direction is taken once, so a point that moves later is not followed. If the point is
    // already gone, the time still runs out and the callback is still called.
    if (Engine::Transform* t = target.Get()) direction = Math::SafeNormalize(t->Position() - GetTransform()->Position());
    float timer = 0.0f;
    while (true) {
        timer += Engine::Time::DeltaTime();
        // A zero direction is skipped: the forward stays.
        if (!IsZero(direction)) {
            const Vector3 blended = Math::Lerp(startForward, direction, Math::Clamp01(timer / time));
            // The starting height of the forward is kept, so the turn does not tilt the body
            // towards a high or low point.
            GetTransform()->SetForward(Vector3(blended.x, startForward.y, blended.z));
        }
        if (timer >= time) break;
        co_await Engine::NextFrame();
    }
    if (callback) callback();
}

void Player::LookAtTriggerTransform(Engine::Transform* lookAtTransform, Callback toggledCallback) {
    m_forceLookTransform = lookAtTransform;
    // Kept until a look-at volume is entered. It is not cleared after it runs, so a later such
    // volume calls it again unless it has been replaced.
    m_reachedLookAtCallback = std::move(toggledCallback);
}

// ---- volumes ----

void Player::OnTriggerEnter(Engine::Ref<Engine::Collider> other) {
    Engine::Collider* collider = other.Get();
    if (!collider || m_outOfPlay) return;
    Engine::GameObject* object = collider->GetGameObject();
    const std::string& tag = object->Tag();
    if (tag == Tags::SNAP_TRIGGER) {
        m_isBehindCover = true;
    } else if (tag == Tags::ROTATION_TRIGGER) {
        if (IRotationTrigger* rotation = object->GetComponent<IRotationTrigger>()) {
            const PlayerCombatHandler* combat = m_combatHandler.Get();
            Engine::Ref<Player> self(this);
            // The answer goes into the free look, not the current one, so a treasure or locked
            // enemy keeps the burglar's attention and the new facing applies afterwards.
            rotation->GetNewFacingDirection(m_lookDir, combat && combat->HasTarget(), [self](const Vector3& facing) {
                if (Player* player = self.Get()) player->m_freeLookDir = facing;
            });
        }
    } else if (tag == Tags::GENERIC_TRIGGER) {
        if (IInteractableTrigger* interactable = object->GetComponent<IInteractableTrigger>()) interactable->OnEnter(this);
    } else if (tag == Tags::LOOK_AT_TRIGGER) {
        // The free look takes over the present forward before the forced look ends; otherwise the
        // burglar would swing back to an older heading.
        m_freeLookDir = GetTransform()->Forward();
        m_forceLookTransform = nullptr;
        if (m_reachedLookAtCallback) m_reachedLookAtCallback();
    }
}

void Player::OnTriggerExit(Engine::Ref<Engine::Collider> other) {
    Engine::Collider* collider = other.Get();
    if (!collider || m_outOfPlay) return;
    Engine::GameObject* object = collider->GetGameObject();
    const std::string& tag = object->Tag();
    if (tag == Tags::SNAP_TRIGGER) {
        m_isBehindCover = false;
    } else if (tag == Tags::GENERIC_TRIGGER) {
        // Exit mirrors enter only for cover and generic volumes; rotation and look-at volumes act
        // on entry alone.
        if (IInteractableTrigger* interactable = object->GetComponent<IInteractableTrigger>()) interactable->OnExit(this);
    }
}

// ---- animation and stage moments ----

void Player::PlayAnimation(const std::string& animName, float crossFadeTime, Callback callback) {
    // The callback travels with the animation request, so without an animator it is dropped and
    // never called.
    if (SVUserInterface::UIAnimator* animator = m_uiAnimator.Get())
        animator->PlayAnimation(animName, std::move(callback), 0.0f, false, crossFadeTime, 0);
}

void Player::Bribe() { PlayAnimation(ANIM_KELVOR_BRIBE); }

void Player::TreasureCollected() {
    // Set first, so volumes touched and drag input arriving during the rest of the sequence are
    // already ignored.
    m_outOfPlay = true;
    if (PlayerCombatHandler* combat = m_combatHandler.Get()) combat->HideTakedownItem();
    ResetVelocity();
    ControlStop();
    if (IGameScreens* screens = GameScreens::Get()) screens->PlayWinCue();
    m_inputOffset = Vector3(0.0f);
    if (SVUserInterface::UIAnimator* animator = m_uiAnimator.Get())
        animator->PlayAnimation(ANIM_TREASURE_FOUND, {}, 0.0f, false, 0.0f, 0);
    // Stands up directly, without the head-room test or the permission TryToStand needs; Update
    // then plays the movement through AdvanceCrouch.
    if (m_isCrouched) {
        m_isCrouched = false;
        m_isCrouching = true;
    }
    GameplayEvents::SendLevelCompleteEvent();
    if (IGameScreens* screens = GameScreens::Get()) screens->ReplaceScreen(ScreenID::LEVEL_COMPLETE);
    Stelvo::TriggerHapticsBurst(5, 0.15f, Stelvo::HapticType::MEDIUM, false);
}

void Player::PlayExtractionAnim(Callback callback) {
    // A kinematic body ignores forces and a trigger capsule blocks nothing, so physics does not
    // hinder the burglar during the extraction.
    if (Engine::Rigidbody* body = m_body.Get()) body->SetIsKinematic(true);
    if (Engine::CapsuleCollider* capsule = m_collider.Get()) capsule->SetIsTrigger(true);
    const int32_t index = Stelvo::GetInt(BucketGameplay::EXTRACTION_ANIM_INDEX, 0);
    // A damaged negative index still picks one of the three.
    const int32_t slot = ((index % 3) + 3) % 3;
    PlayAnimation(m_extractionAnims[static_cast<std::size_t>(slot)], 0.0f, std::move(callback));
    Stelvo::SetInt(BucketGameplay::EXTRACTION_ANIM_INDEX, index + 1);
}

void Player::HandleGameStarted() {
    // Done on the event rather than in Awake, because the rig handle is filled only by Setup.
    if (PlayerCombatHandler* combat = m_combatHandler.Get()) combat->Initialize(this, m_playerFollower.Get());
}

void Player::HandleDestroyTreasureItem() {
    PlayAnimation(ANIM_KELVOR_UPRIGHT);
    // Ends movement and target facing through MayMove and Update; m_outOfPlay is a separate flag
    // set by TreasureCollected.
    m_levelComplete = true;
}

void Player::HandlePreBribe() {
    Engine::Rigidbody* body = m_body.Get();
    if (!body) return;
    const Vector3 forward = GetTransform()->Forward();
    const Vector3 from = body->Position();
    float distance = PRE_BRIBE_MOVE_AMOUNT;
    // Stops short of the first wall or glass in the way.
    const int32_t blockers = m_wallLayerMask | Engine::LayerMask::GetMask({Layers::GLASS});
    // The ray starts at the height of the standing capsule's centre, as one from the feet could
    // catch the floor.
    if (auto hit = Engine::Physics::Raycast(from + Vector3(0.0f, m_startColliderCenter.y, 0.0f), forward,
                                            PRE_BRIBE_MOVE_AMOUNT, blockers, Engine::QueryTriggerInteraction::Ignore)) {
        float radius = 0.0f;
        if (Engine::CapsuleCollider* capsule = m_collider.Get()) radius = capsule->Radius();
        // Leaves room for the capsule: a wall at 5 with radius 0.5 allows 4.5, and a wall at 0.3
        // gives 0 rather than a step backwards.
        distance = std::max(0.0f, hit->distance - radius);
    }
    const Vector3 to = from + forward * distance;
    // A moved dynamic body is teleported at the next physics step.
    GetTransform()->SetPosition(to);
}

void Player::HandleUpgradeUpgraded(const std::string& upgrade) {
    // The speed is refreshed for any upgrade, before the early return, since not every upgrade has
    // an effect to show.
    SetPlayerSpeed();
    auto vfx = PlayerUpgrades::GetVFX(upgrade);
    Engine::Transform* spine = m_spine.Get();
    if (!vfx || !spine) return;
    if (Engine::GameObject* effect = Engine::Instantiate(*vfx, spine)) {
        // Centres the effect on the spine, its parent, so it moves with the body for its short
        // life.
        effect->GetTransform()->SetLocalPosition(Vector3(0.0f));
        Engine::Destroy(effect, VFX_DESTROY_TIME);
    }
}
