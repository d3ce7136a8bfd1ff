/*
 * Asks the rating module, while it is live, to show its prompt.
 */
#include <functional>

#include "core/facade/kestrun.h"

namespace SVCore {

void Kestrun::RatingAccess::TryShowRatingPopUp() {
    if (IRatingsManager* rating = m_ratingsManager.Get()) rating->TryShowRatingsPopUp();
}

}  // namespace SVCore
