#pragma once
// The rating prompt's platform-variant reading of the ratings section: the
// Android switch of the prompt. It fetches nothing, it only picks the value.

namespace SVGameSettings::GameSettings {

class RatingsSettings;

class RatingExtension {
public:
    // `obj`'s androidEnabled; false without a section (the prompt stays off).
    static bool GetRatingEnabled(const RatingsSettings* obj);
};

}  // namespace SVGameSettings::GameSettings
