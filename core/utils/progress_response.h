#pragma once
// How far a picture request has come: reported to a request's progress callback.

namespace SVCore::Utils {

struct ProgressResponse {
    // 0 to 1.
    float progress = 0.0f;
    bool isDone = false;
};

}  // namespace SVCore::Utils
