#include "game/player/player_follower.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "game/events/gameplay_events.h"
#include "game/player/head_bobber.h"
#include "game/player/player.h"
#include "game/player/player_combat_handler.h"
#include "game/player/player_hub.h"
#include "game/screens/game_screens.h"

using Engine::Quaternion;
using Engine::Vector3;
namespace Math = Engine::Math;

namespace {

// A retry of the same stage keeps the rig following.
bool IsRetry() { return PlayerHub::StageIsRetry(); }

}  // namespace

void PlayerFollower::SetHeadBobber(HeadBobber* bobber) { m_headBobber = bobber; }

void PlayerFollower::SetSmoothFactors(float pos, float stopped, float rot, float lockedRot) {
    m_posSmoothFactor = pos;
    m_stopedSmoothFactor = stopped;
    m_rotSmoothFactor = rot;
    m_lockedRotSmoothFactor = lockedRot;
}

Player* PlayerFollower::GetPlayer() const { return m_player.Get(); }

void PlayerFollower::Awake() {
    m_onGameStarted = SVCore::Events::EventSubscription(GameplayEvents::GameStarted, this,
                                                        &PlayerFollower::HandleGameStarted);
    m_onLevelGenerated = SVCore::Events::EventSubscription(GameplayEvents::LevelGeneratedEvent, this,
                                                           &PlayerFollower::HandleLevelGenerated);
    m_onStartExtraction = SVCore::Events::EventSubscription(GameplayEvents::StartExtraction, this,
                                                            &PlayerFollower::HandleStartExtraction);
}

void PlayerFollower::Start() { EnsureStarted(); }

// The starting values; also taken when a burglar registers before the rig's first frame.
void PlayerFollower::EnsureStarted() {
    if (m_startDone) return;
    m_startDone = true;
    m_camera = GetGameObject()->GetComponentInChildren<Engine::Camera>(true);
    m_xRotOffset = 0.0f;
    float pitch = GetTransform()->EulerAngles().x;
    if (pitch > 180.0f) pitch -= 360.0f;
    m_startingxOffset = pitch;
    m_startingYOffset = m_offset.y;
}

void PlayerFollower::SetCullingMask(int32_t mask) {
    if (Engine::Camera* camera = m_camera.Get()) camera->SetCullingMask(mask);
}

void PlayerFollower::RegisterPlayer(Player* player) {
    EnsureStarted();
    m_player = player;
    if (!player) return;
    m_playerPrevPos = player->GetTransform()->Position();
    if (HeadBobber* bobber = m_headBobber.Get()) bobber->Initialise(player);
    m_xRotOffset = 0.0f;
    Crouch(0.0f);
    if (!IsRetry()) {
        GetTransform()->SetPosition(GetStartScreenPosition());
        SetCullingMask(m_startScreenLayerMask);
        player->PlayAnimation(ANIM_MAP_THIRD_PERSON);
    }
}

void PlayerFollower::Crouch(float crouchRatio) {
    m_offset.y = Math::Lerp(m_startingYOffset, m_startingYOffset * 0.5f, crouchRatio);
}

Vector3 PlayerFollower::GetStartScreenPosition() const {
    Player* player = m_player.Get();
    if (!player) return GetTransform()->Position();
    const Engine::Transform* t = player->GetTransform();
    return t->Position() + t->Up() * m_startScreenOffset.y + t->Right() * m_startScreenOffset.x +
           t->Forward() * m_startScreenOffset.z;
}

Vector3 PlayerFollower::GetExtractionPosition() const {
    Player* player = m_player.Get();
    if (!player) return GetTransform()->Position();
    const Engine::Transform* t = player->GetTransform();
    return t->Position() + t->Up() * m_vaultOffset.y + t->Right() * m_vaultOffset.x + t->Forward() * m_vaultOffset.z;
}

Vector3 PlayerFollower::FollowPoint() const {
    Player* player = m_player.Get();
    if (!player) return GetTransform()->Position();
    const Engine::Transform* t = player->GetTransform();
    return t->Position() + t->Right() * m_offset.x + Vector3(0.0f, m_offset.y, 0.0f);
}

void PlayerFollower::HandleLevelGenerated() {
    if (IsRetry()) return;
    m_follow = false;
    if (Player* player = m_player.Get()) GetTransform()->SetPosition(player->GetTransform()->Position() + m_startScreenOffset);
    SetCullingMask(m_startScreenLayerMask);
}

void PlayerFollower::HandleGameStarted() {
    m_follow = true;
    if (!IsRetry()) StartRoutine(FlyIn());
}

void PlayerFollower::HandleStartExtraction() { StartRoutine(ExtractionMove()); }

void PlayerFollower::LateUpdate() {
    Player* player = m_player.Get();
    if (!player) return;
    Engine::Transform* rig = GetTransform();
    const Vector3 burglar = player->GetTransform()->Position();
    if (!m_follow) {
        // A slow swing between -22.5 and +22.5 degrees, phased by the game time.
        const float yaw = (Math::PingPong(static_cast<float>(Engine::Time::ScaledTime()) * ROTATION_AROUND_SPEED, 2.0f) -
                           1.0f) *
                          (ROTATION_AROUND_ANGLE * 0.5f);
        const Vector3 s = GetStartScreenPosition();
        const Vector3 f = FollowPoint();
        rig->SetForward(player->GetHalfHeightPos() - rig->Position());
        rig->SetPosition(burglar + Math::AngleAxis(yaw, Math::UP) * (s - f));
        return;
    }
    if (m_transitioning) return;
    const Vector3 target = FollowPoint();
    if (burglar == m_playerPrevPos) {
        rig->SetPosition(Math::Slerp(rig->Position(), target, m_stopedSmoothFactor));
    } else {
        rig->SetPosition(Math::Slerp(rig->Position(), target, m_posSmoothFactor));
        m_playerPrevPos = burglar;
    }
}

void PlayerFollower::FixedUpdate() {
    Player* player = m_player.Get();
    if (!player || m_transitioning || !m_follow) return;
    float factor = m_lockedRotSmoothFactor;
    float lean = 0.0f;
    const PlayerCombatHandler* combat = player->CombatHandler();
    if (!combat || !combat->HasTarget()) {
        lean = Math::SafeNormalize(player->GetInputSpeeds()).x * SLIGHT_TURN_SPEED;
        factor = m_rotSmoothFactor;
    }
    Engine::Transform* rig = GetTransform();
    const Quaternion current = rig->Rotation();
    const float yaw = player->GetTransform()->EulerAngles().y;
    const Quaternion target = Math::Euler(m_startingxOffset + m_xRotOffset, yaw + lean, current.z + m_zRotOffset);
    rig->SetRotation(Math::Slerp(current, target, factor));
}

Engine::Routine PlayerFollower::FlyIn() {
    m_transitioning = true;
    Engine::Transform* rig = GetTransform();
    const Vector3 startPos = rig->Position();
    const Quaternion startRot = rig->Rotation();
    const Vector3 targetPos = FollowPoint();
    const Quaternion targetRot = Math::Euler(0.0f, 0.0f, startRot.z + m_zRotOffset);
    float t = 0.0f;
    bool switched = false;
    while (t < CAMERA_TRANSITION_TIME) {
        t += Engine::Time::DeltaTime();
        rig->SetPosition(Math::Lerp(startPos, targetPos, t / CAMERA_TRANSITION_TIME));
        rig->SetRotation(Math::Lerp(startRot, targetRot, t / CAMERA_TRANSITION_TIME));
        if (!switched && t / CAMERA_TRANSITION_TIME > MIN_RATIO_BEFORE_LAYER_CHANGE) {
            switched = true;
            SetCullingMask(m_inGameLayerMask);
            if (Player* player = m_player.Get()) player->PlayAnimation(ANIM_UPRIGHT);
        }
        co_await Engine::NextFrame();
    }
    if (Engine::Camera* camera = m_camera.Get()) camera->GetTransform()->SetForward(Math::FORWARD);
    rig->SetPositionAndRotation(targetPos, targetRot);
    m_transitioning = false;
    GameplayEvents::SendStartCameraTransitionFinished();
    if (IGameScreens* screens = GameScreens::Get()) screens->PushScreen(ScreenID::GAME_SCREEN);
}

Engine::Routine PlayerFollower::ExtractionMove() {
    m_transitioning = true;
    Engine::Transform* rig = GetTransform();
    const Vector3 startPos = rig->Position();
    const Quaternion startRot = rig->Rotation();
    const Vector3 target = GetExtractionPosition();
    float t = 0.0f;
    bool switched = false;
    while (t < CAMERA_TRANSITION_TIME_VAULT) {
        t += Engine::Time::DeltaTime();
        const float r = t / CAMERA_TRANSITION_TIME_VAULT;
        Vector3 lookPoint = rig->Position();
        if (Player* player = m_player.Get()) lookPoint = player->GetTransform()->Position() + m_vaultForwardLookOffset;
        rig->SetPosition(Math::Lerp(startPos, target, r));
        const Vector3 toLook = Math::SafeNormalize(lookPoint - rig->Position());
        if (toLook != Vector3(0.0f)) rig->SetRotation(Math::Lerp(startRot, Math::LookRotation(toLook), r));
        if (!switched && r > MIN_RATIO_BEFORE_LAYER_CHANGE) {
            switched = true;
            SetCullingMask(m_startScreenLayerMask);
        }
        co_await Engine::NextFrame();
    }
    rig->SetPosition(target);
    if (Player* player = m_player.Get()) {
        const Vector3 toLook = Math::SafeNormalize(player->GetTransform()->Position() + m_vaultForwardLookOffset - target);
        if (toLook != Vector3(0.0f)) rig->SetRotation(Math::LookRotation(toLook));
    }
    // The rig stays put (still transitioning) until the next stage's orbit and fly-in.
}
