#pragma once
// Banner size and position as the ad manager passes them, unchanged, to the
// banner provider (the mediation adapter maps them to the service's values).

#include <cstdint>

namespace SVAds {

enum class BannerSize : int32_t { REGULAR = 1, LARGE = 2, RECTANGULAR = 3, SMART = 4 };
enum class BannerPosition : int32_t { TOP = 1, BOTTOM = 2 };

}  // namespace SVAds
