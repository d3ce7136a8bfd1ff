#pragma once
// CosmeticData: one collectable item: its id in settings and save data, the
// localisation key of its name, the template of the item in play and the
// picture shown in pop-ups and buttons. The game derives its own records.

#include <memory>
#include <string>

#include "engine/prefab.h"

class CosmeticData {
public:
    virtual ~CosmeticData() = default;

    std::string clientID;
    std::string localKey;
    std::shared_ptr<const Engine::Prefab> item;
    // Resource path of the picture.
    std::string displayImage;
};
