/*
 * Reads the Android rating switch through a pointer that may be null.
 */
#include "settings/document/rating_extension.h"

#include "settings/sections/store/ratings_settings.h"

namespace SVGameSettings::GameSettings {

bool RatingExtension::GetRatingEnabled(const RatingsSettings* obj) { return obj && obj->androidEnabled; }

}  // namespace SVGameSettings::GameSettings
