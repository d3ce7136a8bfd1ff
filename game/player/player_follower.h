#pragma once
// PlayerFollower: the camera rig, a scene object of the game scene with the
// camera as a child (and a HeadBobber on the camera). Its position is the
// burglar's eye. Modes: on the start screen it orbits slowly in front of the
// burglar, seen in third person; when play starts it flies in one second to
// the eye and switches the camera's culling mask so the burglar's body
// disappears; in play it follows with smoothing, pitches towards locked
// targets and leans into strafing; at the end of a world it moves in 0.75 s
// to an outside view of the extraction. A retried stage stays in follow mode.
//
// Lifetime rule: the burglar is a stage object and the camera and bobber are
// children of the rig, all held through handles; each reads as none once gone.

#include "core/events/event_subscription.h"
#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"

class HeadBobber;
class Player;

class PlayerFollower : public Engine::Component {
public:
    static constexpr float CAMERA_TRANSITION_TIME = 1.0f;
    static constexpr float CAMERA_TRANSITION_TIME_VAULT = 0.75f;
    static constexpr float MIN_RATIO_BEFORE_LAYER_CHANGE = 0.85f;
    static constexpr float ROTATION_AROUND_SPEED = 0.1f;
    static constexpr float ROTATION_AROUND_ANGLE = 45.0f;
    static constexpr float SLIGHT_TURN_SPEED = 5.0f;
    static constexpr const char* ANIM_MAP_THIRD_PERSON = "KelvorStartScreen02";
    static constexpr const char* ANIM_UPRIGHT = "KelvorUpRight";
    // After the burglar and the other components in the late frame.
    static constexpr int EXECUTION_ORDER = 1000;
    int ExecutionOrder() const override { return EXECUTION_ORDER; }

    // Scene values.
    void SetHeadBobber(HeadBobber* bobber);
    void SetOffset(const Engine::Vector2& offset) { m_offset = offset; }
    void SetSmoothFactors(float pos, float stopped, float rot, float lockedRot);
    void SetStartScreenOffset(const Engine::Vector3& offset) { m_startScreenOffset = offset; }
    void SetLayerMasks(int32_t startScreen, int32_t inGame) {
        m_startScreenLayerMask = startScreen;
        m_inGameLayerMask = inGame;
    }
    void SetVaultOffsets(const Engine::Vector3& offset, const Engine::Vector3& forwardLookOffset) {
        m_vaultOffset = offset;
        m_vaultForwardLookOffset = forwardLookOffset;
    }
    void SetZRotOffset(float degrees) { m_zRotOffset = degrees; }

    void RegisterPlayer(Player* player);
    Player* GetPlayer() const;
    void Crouch(float crouchRatio);
    Engine::Vector3 GetStartScreenPosition() const;
    Engine::Vector3 GetExtractionPosition() const;
    // The burglar's position + its right axis x offset.x + (0, offset.y, 0).
    Engine::Vector3 FollowPoint() const;
    void ChangeXRot(float xOffset) { m_xRotOffset = xOffset; }
    float XRotOffset() const { return m_xRotOffset; }
    void ToggleLeaning(bool canLean) { m_canLean = canLean; }
    Engine::Vector2 Offset() const { return m_offset; }
    Engine::Camera* GetCamera() const { return m_camera.Get(); }
    bool IsFollowing() const { return m_follow; }
    bool IsTransitioning() const { return m_transitioning; }
    int32_t StartScreenLayerMask() const { return m_startScreenLayerMask; }
    int32_t InGameLayerMask() const { return m_inGameLayerMask; }

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void FixedUpdate() override;

private:
    void EnsureStarted();
    void SetCullingMask(int32_t mask);
    void HandleGameStarted();
    void HandleLevelGenerated();
    void HandleStartExtraction();
    Engine::Routine FlyIn();
    Engine::Routine ExtractionMove();

    Engine::Ref<HeadBobber> m_headBobber;
    Engine::Vector2 m_offset{0.0f};
    float m_posSmoothFactor = 0.5f;
    float m_stopedSmoothFactor = 0.5f;
    float m_rotSmoothFactor = 0.5f;
    float m_lockedRotSmoothFactor = 0.5f;
    Engine::Vector3 m_startScreenOffset{0.0f};
    int32_t m_startScreenLayerMask = -1;
    int32_t m_inGameLayerMask = -1;
    Engine::Vector3 m_vaultOffset{0.0f};
    Engine::Vector3 m_vaultForwardLookOffset{0.0f};
    Engine::Ref<Player> m_player;
    Engine::Vector3 m_playerPrevPos{0.0f};
    Engine::Ref<Engine::Camera> m_camera;
    float m_zRotOffset = 0.0f;
    float m_xRotOffset = 0.0f;
    float m_startingxOffset = 0.0f;
    float m_startingYOffset = 0.0f;
    bool m_canLean = false;
    bool m_follow = false;
    bool m_transitioning = false;
    bool m_startDone = false;
    SVCore::Events::EventSubscription m_onGameStarted;
    SVCore::Events::EventSubscription m_onLevelGenerated;
    SVCore::Events::EventSubscription m_onStartExtraction;
};
