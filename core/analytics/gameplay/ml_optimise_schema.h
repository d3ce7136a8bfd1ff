#pragma once
// MLOptimiseSchema: the closed record "ml_optimise" of one answer of an
// optimisation model: the model's name, the value it chose, the question it
// answered and the treatment group the player is in.

#include <string>

#include "core/analytics/closed_schema.h"

namespace SVAnalytics {

class MLOptimiseSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "ml_optimise";

    MLOptimiseSchema(const std::string& mlName, const std::string& mlValue, const std::string& mlQuestion,
                     const std::string& mlTreatmentGroup);
};

}  // namespace SVAnalytics
