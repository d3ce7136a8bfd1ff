#pragma once
// The platform's application-session id: a positive 64-bit number drawn from
// the secure random source when a run first asks for it, the same for the
// rest of that run. A new run (the Services reset) draws a new one; a test
// may fix it. Main thread only.

#include <cstdint>

namespace Platform {

class ApplicationSession {
public:
    static int64_t Id();
    // Fixes the id (tests); 0 or less draws a new one at the next Id().
    static void SetId(int64_t id);
    static void Reset();
};

}  // namespace Platform
