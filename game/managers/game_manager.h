#pragma once
// GameManager: the game scene's hub object. Here only its first-boot flag,
// true until the first stage has been generated; the enemy registry, the
// caught light pulse and the control hint join it later.

#include "core/utils/mono_singleton.h"

class GameManager : public SVCore::Utils::MonoSingleton<GameManager> {
public:
    bool FirstBoot() const { return m_firstBoot; }
    void SetFirstBoot(bool firstBoot) { m_firstBoot = firstBoot; }

protected:
    void Init() override { m_firstBoot = true; }

private:
    bool m_firstBoot = true;
};
