#pragma once
// Enemy: the base component of everything in a stage that can spot and catch
// the burglar (guards, robot guards, cameras). Here its perception record and
// its place in the enemy registry: when it starts it registers as a takedown
// target (unless it need not be knocked out), and when it is destroyed it
// takes itself off again. Perception, the catch and the knock-out join it
// later.

#include "engine/component.h"
#include "engine/math.h"
#include "game/enemies/enemy_data.h"

class Enemy : public Engine::Component {
public:
    // A copy of the record.
    EnemyData GetEnemyData() const { return m_enemyData; }
    void SetEnemyData(const EnemyData& data) { m_enemyData = data; }
    bool HasToBeKilled() const { return m_hasToBeKilled; }
    void SetHasToBeKilled(bool hasToBeKilled) { m_hasToBeKilled = hasToBeKilled; }
    // True from its start until it is knocked out or the stage is complete.
    bool IsInitialised() const { return m_initialised; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    EnemyData m_enemyData;
    bool m_hasToBeKilled = true;
    bool m_initialised = false;
};
