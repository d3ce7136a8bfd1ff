#pragma once
// Chunk: the component on a level piece's root object. When created (while
// its scene loads) the root takes the loader's cursor, facing the loader's
// direction, and registers with the loader, which moves the cursor to the
// piece's end (see scenario_manager.h).

#include "engine/component.h"
#include "engine/math.h"

namespace SVGameplayDeprecated {

class Chunk : public Engine::Component {
public:
    // The piece's end, local to the root and unrotated.
    void SetEndPoint(const Engine::Vector3& endPoint) { m_endPoint = endPoint; }
    // The direction the next piece continues in, local to the root.
    void SetEndPointForward(const Engine::Vector3& forward) { m_endPointForward = forward; }
    void SetHelperLinesOffset(const Engine::Vector3& offset) { m_helperLinesOffset = offset; }
    void SetDrawGizmos(bool draw) { m_drawGizmos = draw; }

    Engine::Vector3 LocalEndPoint() const { return m_endPoint; }
    // The root's rotation applied to the end point and to the end direction.
    Engine::Vector3 EndPoint() const;
    Engine::Vector3 EndPointForward() const;

    // Destroys the piece's object (at the end of the frame).
    void HandleCleanChunks();

protected:
    void Awake() override;

private:
    Engine::Vector3 m_endPoint{0.0f};
    Engine::Vector3 m_endPointForward{0.0f, 0.0f, 1.0f};
    // Editor drawing only.
    Engine::Vector3 m_helperLinesOffset{0.0f};
    bool m_drawGizmos = true;
};

}  // namespace SVGameplayDeprecated
