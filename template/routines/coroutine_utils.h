#pragma once
// Factories of timed routines: waits in game or real time, and tweens that
// move, scale or turn a scene object or blend a number, vector or colour into
// a callback, an image, a sprite renderer or a material. Each call builds a
// new routine; the caller starts it on one of its own components and may stop
// it at any time; it also ends with that component.
//
//   host->StartRoutine(CoroutineUtils::MoveTo(door, closed, open, 0.5f));
//   host->StartRoutine(CoroutineUtils::Delay(0.4f, [this] { Extract(); }));
//
// Time-based tweens (all but Rotate, RotateOverTime and the waits), one step
// per frame, the first at the start:
//   - when the elapsed time is above `duration`, the end action runs and the
//     routine ends;
//   - otherwise the elapsed time grows by the frame's scaled delta time, the
//     progress t = elapsed / duration is limited to 0..1 when `clamp` is set,
//     passed through `curve` when one is given, and the blend of start and
//     end by t (clamped when `clamp` is set) is applied; the next step comes
//     in the next frame.
// So the first applied value is already one frame in, and the end action
// comes one frame after the last value. A duration of 0 or less counts as
// t = 1: a zero duration applies the end value from its first step and ends
// once time has passed (the second step while time runs); a negative one
// ends at its first step. No tween applies a value that is not finite; such a
// value is skipped.
//
// Every argument is copied when the routine is made (a curve too). Targets
// are held as handles: a target destroyed while the routine runs ends it at
// its next step, without its end action. A material target is held weakly:
// the routine ends the same way once nothing else holds the material. The
// callbacks named required are refused when empty: an error is logged and the
// answer is an empty routine (starting it does nothing). Time stands still for
// everything here but DelayRealTime while the time scale is 0.

#include <functional>
#include <memory>

#include "engine/animation/animation_curve.h"
#include "engine/color.h"
#include "engine/math.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/routine.h"
#include "engine/transform.h"
#include "engine/ui/image.h"

class CoroutineUtils {
public:
    using Callback = std::function<void()>;
    using MaterialCallback = std::function<void(const std::shared_ptr<Engine::Material>&)>;

    // Call `finishedCallback` (required) after the delay in scaled game time
    // (DelayRealTime: real time), at the earliest one frame later, also for 0.
    static Engine::Routine Delay(float delayInSeconds, Callback finishedCallback);
    static Engine::Routine DelayRealTime(float delayInSeconds, Callback finishedCallback);

    // World position (MoveToLocal: local position) from `origin` to `target`;
    // the end action sets `target` and calls `finishedCallback`.
    static Engine::Routine MoveTo(Engine::Transform* transform, Engine::Vector3 origin, Engine::Vector3 target,
                                  float duration, const Engine::AnimationCurve* curve = nullptr,
                                  Callback finishedCallback = {}, bool clamp = true);
    static Engine::Routine MoveToLocal(Engine::Transform* transform, Engine::Vector3 origin, Engine::Vector3 target,
                                       float duration, const Engine::AnimationCurve* curve = nullptr,
                                       Callback finishedCallback = {}, bool clamp = true);
    // Local scale; the end action sets `endScale`.
    static Engine::Routine ScaleTo(Engine::Transform* transform, Engine::Vector3 startScale, Engine::Vector3 endScale,
                                   float duration, const Engine::AnimationCurve* curve = nullptr,
                                   Callback finishedCallback = {}, bool clamp = true);

    // Turns the world rotation from the one at the first step towards the
    // Euler angles `targetRot` (degrees) by spherical blend, the progress
    // growing by `rotationSpeed` per scaled second: a whole turn takes
    // 1 / rotationSpeed seconds. At progress 1 it sets the end rotation exactly
    // and calls back. A speed of 0 holds the start until stopped.
    static Engine::Routine Rotate(Engine::Transform* transform, Engine::Vector3 targetRot, float rotationSpeed,
                                  const Engine::AnimationCurve* curve = nullptr, Callback finishedCallback = {});
    // Turns over `duration` by normalised quaternion blend (t not limited
    // before the curve; the blend clamped when `clamp` is set). Ends once the
    // elapsed time is not below the duration, setting the last rotation it
    // applied; a duration of 0 or less sets the end rotation at the first step.
    static Engine::Routine RotateOverTime(Engine::Transform* transform, Engine::Vector3 targetRot, float duration,
                                          const Engine::AnimationCurve* curve = nullptr,
                                          Callback finishedCallback = {}, bool clamp = true);

    // Values into `valueChangedCallback` (required); the end action calls
    // `finishedCallback` with the end value. Mind the order of the optional
    // parameters: LerpFloat takes the finished callback before the curve.
    static Engine::Routine LerpFloat(float startValue, float endValue, float duration,
                                     std::function<void(float)> valueChangedCallback,
                                     std::function<void(float)> finishedCallback = {},
                                     const Engine::AnimationCurve* curve = nullptr, bool clamp = true);
    static Engine::Routine LerpVector(Engine::Vector3 startValue, Engine::Vector3 endValue, float duration,
                                      std::function<void(Engine::Vector3)> valueChangedCallback,
                                      const Engine::AnimationCurve* curve = nullptr,
                                      std::function<void(Engine::Vector3)> finishedCallback = {}, bool clamp = true);
    static Engine::Routine LerpColour(Engine::Color startColour, Engine::Color endColour, float duration,
                                      std::function<void(Engine::Color)> valueChangedCallback,
                                      const Engine::AnimationCurve* curve = nullptr,
                                      std::function<void(Engine::Color)> finishedCallback = {}, bool clamp = true);

    // The colour of an image, of a sprite renderer (its tint) or the main
    // colour of a material; the end action only calls back (the colour is
    // not set again, so with `clamp` off it stays where the last step left it).
    static Engine::Routine LerpImageColour(Engine::Image* image, Engine::Color startColour, Engine::Color endColour,
                                           float duration, const Engine::AnimationCurve* curve = nullptr,
                                           Callback finishedCallback = {}, bool clamp = true);
    static Engine::Routine LerpSpriteColour(Engine::SpriteRenderer* sprite, Engine::Color startColour,
                                            Engine::Color endColour, float duration,
                                            const Engine::AnimationCurve* curve = nullptr,
                                            Callback finishedCallback = {}, bool clamp = true);
    static Engine::Routine LerpMaterialColour(std::shared_ptr<Engine::Material> material, Engine::Color startColour,
                                              Engine::Color endColour, float duration,
                                              const Engine::AnimationCurve* curve = nullptr,
                                              Callback finishedCallback = {}, bool clamp = true);
    // LerpMaterialColour on the renderer's own material (Renderer::GetMaterial).
    static Engine::Routine LerpRendererColour(Engine::Renderer* renderer, Engine::Color startColour,
                                              Engine::Color endColour, float duration,
                                              const Engine::AnimationCurve* curve = nullptr,
                                              Callback finishedCallback = {}, bool clamp = true);

    // Alpha only: the target's colour is read once, now, and blended from its
    // red, green and blue with `startAlpha` to the same with `endAlpha`. The
    // image overload tweens the image's colour; the others the main colour of
    // the material, or of the renderer's own material, the sprite renderer's
    // included (its tint is neither read nor changed).
    static Engine::Routine LerpAlpha(Engine::SpriteRenderer* renderer, float startAlpha, float endAlpha,
                                     float duration, const Engine::AnimationCurve* curve = nullptr,
                                     Callback finishedCallback = {}, bool clamp = true);
    static Engine::Routine LerpAlpha(Engine::Image* image, float startAlpha, float endAlpha, float duration,
                                     const Engine::AnimationCurve* curve = nullptr, Callback finishedCallback = {},
                                     bool clamp = true);
    static Engine::Routine LerpAlpha(std::shared_ptr<Engine::Material> material, float startAlpha, float endAlpha,
                                     float duration, const Engine::AnimationCurve* curve = nullptr,
                                     Callback finishedCallback = {}, bool clamp = true);
    static Engine::Routine LerpAlpha(Engine::Renderer* renderer, float startAlpha, float endAlpha, float duration,
                                     const Engine::AnimationCurve* curve = nullptr, Callback finishedCallback = {},
                                     bool clamp = true);

    // Blends the renderer's own material (Material::Lerp, always clamped) from
    // the start material towards `endMat`. The start material is the
    // renderer's own material as read at the first step: the very material the
    // steps change, so each step blends on from where the last one left it.
    // `valueChangedCallback` (required) receives the start material each step;
    // the end action calls `finishedCallback` with `endMat` and does not set
    // the material again.
    static Engine::Routine LerpSkinnedMeshMaterial(Engine::SkinnedMeshRenderer* mesh,
                                                   std::shared_ptr<Engine::Material> endMat, float duration,
                                                   MaterialCallback valueChangedCallback,
                                                   const Engine::AnimationCurve* curve = nullptr,
                                                   MaterialCallback finishedCallback = {});
};
