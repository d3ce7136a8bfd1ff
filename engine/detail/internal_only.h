#pragma once
// Marks a header as engine-internal: only the engine's own sources (built
// with HEIST_ENGINE_INTERNAL) may include it. Layers above use the public
// headers in engine/.

#ifndef HEIST_ENGINE_INTERNAL
#error "engine/detail/ headers are engine-internal; include the engine's public headers instead"
#endif
