/*
 * Joins the three reward fields into one line of text.
 */
#include "ads/common/ad_placement.h"

namespace SVAds {

std::string AdPlacement::ToString() const {
    return placementName + " : " + rewardName + " : " + std::to_string(rewardAmount);
}

}  // namespace SVAds
