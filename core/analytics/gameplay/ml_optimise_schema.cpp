/*
 * Stores its four arguments as texts at construction, the chosen value included, so a numeric
 * answer has to be formatted by the caller; empty texts are not filtered out.
 */
#include "core/analytics/gameplay/ml_optimise_schema.h"

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

MLOptimiseSchema::MLOptimiseSchema(const std::string& mlName, const std::string& mlValue,
                                   const std::string& mlQuestion, const std::string& mlTreatmentGroup)
    : ClosedSchema(EVENT_NAME) {
    SetTyped<Keys::GameMLName>(mlName);
    SetTyped<Keys::GameMLValue>(mlValue);
    SetTyped<Keys::GameMLQuestion>(mlQuestion);
    SetTyped<Keys::GameMLTreatmentGroup>(mlTreatmentGroup);
}

}  // namespace SVAnalytics
