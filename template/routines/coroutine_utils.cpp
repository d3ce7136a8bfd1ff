/*
 * Makes the routines that change a value over several frames or call back after a delay. The
 * public functions check required callbacks, copy the curve and pack the target into a small
 * struct; most then share TimedTween, which works on any target with Alive, Apply and End.
 * Rotations and the skinned mesh blend have loops of their own. Scene objects are held through
 * handles and materials mostly weakly, and each loop tests its target after every wait, so a tween
 * whose target has gone stops without calling its finished callback.
 */
#include "template/routines/coroutine_utils.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/ref.h"
#include "engine/time.h"

using namespace Engine;

namespace {

using Curve = std::optional<AnimationCurve>;

// The routine outlives the call that made it, so it keeps its own copy of the curve instead of the
// caller's pointer. A null pointer becomes an empty optional, which means linear progress.
Curve CopyOf(const AnimationCurve* curve) { return curve ? Curve(*curve) : Curve(); }

// These overloads let a step be tested whatever its type; one component that is infinite or not a
// number rejects the whole value, so it never reaches a transform or a colour.
bool Finite(float v) { return std::isfinite(v); }
bool Finite(const Vector3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const Quaternion& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }
bool Finite(const Color& c) { return Finite(c.r) && Finite(c.g) && Finite(c.b) && Finite(c.a); }

// With clamp off a curve may overshoot: from 0 to 10 at t = 1.2 the result is 12, with clamp on it
// is 10.
float Blend(float a, float b, float t, bool clamp) { return clamp ? Math::Lerp(a, b, t) : Math::LerpUnclamped(a, b, t); }
Vector3 Blend(const Vector3& a, const Vector3& b, float t, bool clamp) {
    return clamp ? Math::Lerp(a, b, t) : Math::LerpUnclamped(a, b, t);
}
Color Blend(const Color& a, const Color& b, float t, bool clamp) {
    return clamp ? Color::Lerp(a, b, t) : Color::LerpUnclamped(a, b, t);
}

// A duration that is not a number counts as 0 (it would never be passed).
float Sanitised(float duration) { return std::isnan(duration) ? 0.0f : duration; }

// Progress after `elapsed` of `duration`. A duration of 0 or less counts as
// done (t = 1), and so does one so small that the quotient overflows.
float Progress(float elapsed, float duration, bool clamp, const Curve& curve) {
    // Half a second into a duration of 2 gives 0.25.
    float t = duration > 0.0f ? elapsed / duration : 1.0f;
    if (!std::isfinite(t)) t = 1.0f;
    // Clamped before the curve is read, so a last frame that runs past the duration reads the
    // curve at 1. The curve's own result may still leave 0 to 1; Blend then clamps it or lets it
    // through.
    if (clamp) t = Math::Clamp01(t);
    if (curve) t = curve->Evaluate(t);
    return t;
}

// The steps every time-based tween shares. `Target` answers Alive(), takes
// Apply(value) and runs End(); it holds the target and the end action.
template <class V, class Target>
Routine TimedTween(V start, V end, float duration, Curve curve, bool clamp, Target target) {
    // With a duration of 1 and frames of 0.4 s, the steps apply at 0.4, 0.8 and 1.2, and End runs
    // one frame after the last. A duration of 0 gets one step at t = 1 before End, while a
    // negative one goes straight to End.
    duration = Sanitised(duration);
    float elapsed = 0.0f;
    for (;;) {
        // Tested on every pass, because the target may have been destroyed during the wait; End
        // and its callback are then left out.
        if (!target.Alive()) co_return;
        if (elapsed > duration) {
            target.End();
            co_return;
        }
        // Time is added before the blend, so the first value applied is already one frame along
        // and not the start value itself.
        elapsed += Time::DeltaTime();
        const V value = Blend(start, end, Progress(elapsed, duration, clamp, curve), clamp);
        // A value that is not finite is dropped and the target keeps its last one; time still runs
        // on, so the tween ends as usual.
        if (Finite(value)) target.Apply(value);
        co_await NextFrame();
    }
}

enum class Place { World, Local, Scale };

// The transform lives in its game object; the handle reads as none once it is destroyed.
struct TransformTarget {
    Ref<Transform> transform;
    Place place;
    // Kept apart from the tween's own end value so that End can place the transform exactly there.
    Vector3 end;
    std::function<void()> finished;

    bool Alive() const { return static_cast<bool>(transform); }
    void Apply(const Vector3& v) const {
        // Not tested for null: TimedTween calls Apply and End only after Alive has answered true
        // in the same pass.
        Transform* t = transform.Get();
        switch (place) {
            case Place::World: t->SetPosition(v); break;
            case Place::Local: t->SetLocalPosition(v); break;
            case Place::Scale: t->SetLocalScale(v); break;
        }
    }
    void End() const {
        // The last step may miss the end when the curve does not finish at 1 or clamp is off, so
        // the exact value is set here, before the callback sees the transform.
        if (Finite(end)) Apply(end);
        if (finished) finished();
    }
};

template <class V>
struct CallbackTarget {
    // Must not be empty, as Apply calls it untested; the public functions refuse an empty one
    // before this struct is built.
    std::function<void(V)> changed;
    std::function<void(V)> finished;
    V end;

    // There is no object to watch, so whatever the callbacks capture has to live until the routine
    // ends or is stopped.
    bool Alive() const { return true; }
    void Apply(const V& v) const { changed(v); }
    void End() const {
        // Receives the exact end value, even when the last changed value was short of it or beyond
        // it.
        if (finished) finished(end);
    }
};

// T has GetColor / SetColor (an image, a sprite renderer); the handle reads as
// none once the component is destroyed.
template <class T>
struct ColourTarget {
    Ref<T> target;
    std::function<void()> finished;

    bool Alive() const { return static_cast<bool>(target); }
    void Apply(const Color& c) const { target->SetColor(c); }
    // Writes no colour, unlike the transform target: the colour left standing is that of the last
    // step, so a curve that finishes at 0.8 leaves the blend at 0.8.
    void End() const {
        if (finished) finished();
    }
};

// Held weakly: the material's owners (renderers, the caller) decide how long it lives.
struct MaterialColourTarget {
    std::weak_ptr<Material> material;
    std::function<void()> finished;

    bool Alive() const { return !material.expired(); }
    void Apply(const Color& c) const {
        // Locked only for the write, so between frames the tween does not keep the material alive.
        if (auto m = material.lock()) m->SetColor(c);
    }
    void End() const {
        if (finished) finished();
    }
};

void SetRotation(Transform* t, const Quaternion& q) {
    if (Finite(q)) t->SetRotation(q);
}

Routine RotateRoutine(Ref<Transform> transform, Vector3 targetRot, float rotationSpeed, Curve curve,
                      std::function<void()> finished) {
    if (!transform) co_return;
    const Quaternion start = transform->Rotation();
    const Quaternion end = Math::Euler(targetRot);
    // Here progress is a share of the whole turn and the speed is shares per second: a speed of 2
    // takes half a second whatever the angle. With a speed of 0 or less the end is not reached and
    // the routine runs for as long as the transform exists.
    float progress = 0.0f;
    // The first pose is set before any time has passed, so a curve that does not begin at 0 shows
    // its offset at once.
    SetRotation(transform.Get(), Math::Slerp(start, end, curve ? curve->Evaluate(progress) : progress));
    co_await NextFrame();
    for (;;) {
        if (!transform) co_return;
        progress += Time::DeltaTime() * rotationSpeed;
        // Written as a negation so that progress that is not a number also ends the loop; every
        // comparison with such a value is false.
        if (!(progress < 1.0f)) {
            // The end rotation is set directly, without the curve, so the turn finishes exactly on
            // target.
            SetRotation(transform.Get(), end);
            if (finished) finished();
            co_return;
        }
        SetRotation(transform.Get(), Math::Slerp(start, end, curve ? curve->Evaluate(progress) : progress));
        co_await NextFrame();
    }
}

Routine RotateOverTimeRoutine(Ref<Transform> transform, Vector3 targetRot, float duration, Curve curve, bool clamp,
                              std::function<void()> finished) {
    if (!transform) co_return;
    duration = Sanitised(duration);
    const Quaternion start = transform->Rotation();
    const Quaternion end = Math::Euler(targetRot);
    // With no positive duration no step blends: the end rotation stands in
    // for the last one applied.
    Quaternion last = duration > 0.0f ? Math::Identity() : end;
    float elapsed = 0.0f;
    for (;;) {
        if (!transform) co_return;
        // Compares with >= where TimedTween uses >, so a duration of 0 or less finishes on the
        // first pass without a blend.
        if (elapsed >= duration) {
            // Sets the last blended rotation again, not the target: a curve that finishes at 0.8
            // leaves the transform at that blend.
            SetRotation(transform.Get(), last);
            if (finished) finished();
            co_return;
        }
        elapsed += Time::DeltaTime();
        // Not clamped before the curve: with a duration of 1 and frames of 0.4 s the third step
        // reads the curve at 1.2.
        float t = elapsed / duration;
        if (!std::isfinite(t)) t = 1.0f;
        if (curve) t = curve->Evaluate(t);
        const Quaternion q = clamp ? Math::Lerp(start, end, t) : Math::LerpUnclamped(start, end, t);
        if (Finite(q)) {
            transform->SetRotation(q);
            // Only rotations that were really applied are remembered, so a step that is not finite
            // cannot become the final pose.
            last = q;
        }
        co_await NextFrame();
    }
}

Routine SkinnedMeshMaterialRoutine(Ref<SkinnedMeshRenderer> mesh, std::shared_ptr<Material> endMat, float duration,
                                   CoroutineUtils::MaterialCallback changed, Curve curve,
                                   CoroutineUtils::MaterialCallback finished) {
    if (!mesh) co_return;
    duration = Sanitised(duration);
    const std::shared_ptr<Material> startMat = mesh->GetMaterial();
    float elapsed = 0.0f;
    for (;;) {
        if (!mesh) co_return;
        if (elapsed > duration) {
            if (finished) finished(endMat);
            co_return;
        }
        elapsed += Time::DeltaTime();
        const float t = Progress(elapsed, duration, true, curve);
        // Fetched anew at each step, so if the mesh is given another material midway, that one is
        // written.
        const std::shared_ptr<Material>& target = mesh->GetMaterial();
        // A missing material skips only the blend; time still advances and the changed callback
        // still runs every step.
        if (target && startMat && endMat && Finite(t)) target->Lerp(*startMat, *endMat, t);
        changed(startMat);
        co_await NextFrame();
    }
}

template <class Wait>
Routine DelayRoutine(float delayInSeconds, std::function<void()> finished) {
    // The Wait type decides which clock the delay follows, so both public delays share this body.
    co_await Wait(delayInSeconds);
    finished();
}

// Logs the refusal of an empty required callback.
bool Refused(const char* operation, const char* callback, bool empty) {
    // Runs in the public function, before any routine exists, so the error is logged at the call.
    // The flag is handed back to let the caller test and return an empty routine in one line.
    if (empty) Log::Error(std::string("CoroutineUtils::") + operation + ": " + callback + " is required; no routine made");
    return empty;
}

// Gives the alpha tweens a start and an end colour that differ in alpha alone, so a plain colour
// blend does the work.
Color WithAlpha(Color c, float alpha) {
    c.a = alpha;
    return c;
}

}  // namespace

Routine CoroutineUtils::Delay(float delayInSeconds, Callback finishedCallback) {
    if (Refused("Delay", "finishedCallback", !finishedCallback)) return {};
    return DelayRoutine<WaitForSeconds>(delayInSeconds, std::move(finishedCallback));
}

Routine CoroutineUtils::DelayRealTime(float delayInSeconds, Callback finishedCallback) {
    if (Refused("DelayRealTime", "finishedCallback", !finishedCallback)) return {};
    return DelayRoutine<WaitForSecondsRealtime>(delayInSeconds, std::move(finishedCallback));
}

// The tween runs from the given origin, not from where the transform stands, so a transform
// elsewhere jumps on the first step. The same holds for MoveToLocal and ScaleTo.
Routine CoroutineUtils::MoveTo(Transform* transform, Vector3 origin, Vector3 target, float duration,
                               const AnimationCurve* curve, Callback finishedCallback, bool clamp) {
    return TimedTween(origin, target, duration, CopyOf(curve), clamp,
                      TransformTarget{transform, Place::World, target, std::move(finishedCallback)});
}

Routine CoroutineUtils::MoveToLocal(Transform* transform, Vector3 origin, Vector3 target, float duration,
                                    const AnimationCurve* curve, Callback finishedCallback, bool clamp) {
    return TimedTween(origin, target, duration, CopyOf(curve), clamp,
                      TransformTarget{transform, Place::Local, target, std::move(finishedCallback)});
}

Routine CoroutineUtils::ScaleTo(Transform* transform, Vector3 startScale, Vector3 endScale, float duration,
                                const AnimationCurve* curve, Callback finishedCallback, bool clamp) {
    return TimedTween(startScale, endScale, duration, CopyOf(curve), clamp,
                      TransformTarget{transform, Place::Scale, endScale, std::move(finishedCallback)});
}

// Takes no start value: the routine reads the transform's own rotation and turns from there to the
// given Euler angles.
Routine CoroutineUtils::Rotate(Transform* transform, Vector3 targetRot, float rotationSpeed, const AnimationCurve* curve,
                               Callback finishedCallback) {
    return RotateRoutine(transform, targetRot, rotationSpeed, CopyOf(curve), std::move(finishedCallback));
}

Routine CoroutineUtils::RotateOverTime(Transform* transform, Vector3 targetRot, float duration,
                                       const AnimationCurve* curve, Callback finishedCallback, bool clamp) {
    return RotateOverTimeRoutine(transform, targetRot, duration, CopyOf(curve), clamp, std::move(finishedCallback));
}

// The finished callback comes before the curve here, but after it in LerpVector and LerpColour;
// mind the order when switching between them.
Routine CoroutineUtils::LerpFloat(float startValue, float endValue, float duration,
                                  std::function<void(float)> valueChangedCallback,
                                  std::function<void(float)> finishedCallback, const AnimationCurve* curve, bool clamp) {
    if (Refused("LerpFloat", "valueChangedCallback", !valueChangedCallback)) return {};
    return TimedTween(startValue, endValue, duration, CopyOf(curve), clamp,
                      CallbackTarget<float>{std::move(valueChangedCallback), std::move(finishedCallback), endValue});
}

Routine CoroutineUtils::LerpVector(Vector3 startValue, Vector3 endValue, float duration,
                                   std::function<void(Vector3)> valueChangedCallback, const AnimationCurve* curve,
                                   std::function<void(Vector3)> finishedCallback, bool clamp) {
    if (Refused("LerpVector", "valueChangedCallback", !valueChangedCallback)) return {};
    return TimedTween(startValue, endValue, duration, CopyOf(curve), clamp,
                      CallbackTarget<Vector3>{std::move(valueChangedCallback), std::move(finishedCallback), endValue});
}

Routine CoroutineUtils::LerpColour(Color startColour, Color endColour, float duration,
                                   std::function<void(Color)> valueChangedCallback, const AnimationCurve* curve,
                                   std::function<void(Color)> finishedCallback, bool clamp) {
    if (Refused("LerpColour", "valueChangedCallback", !valueChangedCallback)) return {};
    return TimedTween(startColour, endColour, duration, CopyOf(curve), clamp,
                      CallbackTarget<Color>{std::move(valueChangedCallback), std::move(finishedCallback), endColour});
}

Routine CoroutineUtils::LerpImageColour(Image* image, Color startColour, Color endColour, float duration,
                                        const AnimationCurve* curve, Callback finishedCallback, bool clamp) {
    return TimedTween(startColour, endColour, duration, CopyOf(curve), clamp,
                      ColourTarget<Image>{image, std::move(finishedCallback)});
}

Routine CoroutineUtils::LerpSpriteColour(SpriteRenderer* sprite, Color startColour, Color endColour, float duration,
                                         const AnimationCurve* curve, Callback finishedCallback, bool clamp) {
    return TimedTween(startColour, endColour, duration, CopyOf(curve), clamp,
                      ColourTarget<SpriteRenderer>{sprite, std::move(finishedCallback)});
}

// The routine stores only a weak handle, so passing the material in does not keep it alive; once
// its other owners let go, the tween stops.
Routine CoroutineUtils::LerpMaterialColour(std::shared_ptr<Material> material, Color startColour, Color endColour,
                                           float duration, const AnimationCurve* curve, Callback finishedCallback,
                                           bool clamp) {
    return TimedTween(startColour, endColour, duration, CopyOf(curve), clamp,
                      MaterialColourTarget{material, std::move(finishedCallback)});
}

Routine CoroutineUtils::LerpRendererColour(Renderer* renderer, Color startColour, Color endColour, float duration,
                                           const AnimationCurve* curve, Callback finishedCallback, bool clamp) {
    // The material is looked up once, at the call, so one assigned to the renderer later is not
    // tinted. Without a renderer the weak handle is empty and the routine ends on its first pass
    // without the callback.
    return LerpMaterialColour(renderer ? renderer->GetMaterial() : nullptr, startColour, endColour, duration, curve,
                              std::move(finishedCallback), clamp);
}

Routine CoroutineUtils::LerpAlpha(SpriteRenderer* renderer, float startAlpha, float endAlpha, float duration,
                                  const AnimationCurve* curve, Callback finishedCallback, bool clamp) {
    // The cast selects the Renderer overload; without it this function would call itself without
    // end.
    return LerpAlpha(static_cast<Renderer*>(renderer), startAlpha, endAlpha, duration, curve,
                     std::move(finishedCallback), clamp);
}

Routine CoroutineUtils::LerpAlpha(Image* image, float startAlpha, float endAlpha, float duration,
                                  const AnimationCurve* curve, Callback finishedCallback, bool clamp) {
    // Red, green and blue are read once, at the call, and written back at every step, so changes
    // made to them elsewhere during the fade are overwritten. White only fills in when there is no
    // image to read.
    const Color colour = image ? image->GetColor() : Color::White();
    return LerpImageColour(image, WithAlpha(colour, startAlpha), WithAlpha(colour, endAlpha), duration, curve,
                           std::move(finishedCallback), clamp);
}

Routine CoroutineUtils::LerpAlpha(std::shared_ptr<Material> material, float startAlpha, float endAlpha, float duration,
                                  const AnimationCurve* curve, Callback finishedCallback, bool clamp) {
    // Read before the material is moved into the call below, which leaves this pointer empty.
    const Color colour = material ? material->GetColor() : Color::White();
    return LerpMaterialColour(std::move(material), WithAlpha(colour, startAlpha), WithAlpha(colour, endAlpha), duration,
                              curve, std::move(finishedCallback), clamp);
}

Routine CoroutineUtils::LerpAlpha(Renderer* renderer, float startAlpha, float endAlpha, float duration,
                                  const AnimationCurve* curve, Callback finishedCallback, bool clamp) {
    // The conditional yields a shared pointer to a material, which selects the material overload
    // and so ends the chain that starts at the sprite version.
    return LerpAlpha(renderer ? renderer->GetMaterial() : nullptr, startAlpha, endAlpha, duration, curve,
                     std::move(finishedCallback), clamp);
}

Routine CoroutineUtils::LerpSkinnedMeshMaterial(SkinnedMeshRenderer* mesh, std::shared_ptr<Material> endMat,
                                                float duration, MaterialCallback valueChangedCallback,
                                                const AnimationCurve* curve, MaterialCallback finishedCallback) {
    // Only the changed callback is required, because the loop calls it untested at each step; the
    // finished one may be empty.
    if (Refused("LerpSkinnedMeshMaterial", "valueChangedCallback", !valueChangedCallback)) return {};
    return SkinnedMeshMaterialRoutine(mesh, std::move(endMat), duration, std::move(valueChangedCallback), CopyOf(curve),
                                      std::move(finishedCallback));
}
