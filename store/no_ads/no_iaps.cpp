/*
 * Registers the component without a field reader, as it has none.
 */
#include "store/no_ads/no_iaps.h"

#include "engine/component_registry.h"

namespace SVMarket {

void NoIAPS::RegisterComponentType() { Engine::ComponentRegistry::Register<NoIAPS>(); }

}  // namespace SVMarket
