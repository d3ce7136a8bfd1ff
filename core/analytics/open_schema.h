#pragma once
// OpenSchema: a record that gathers values over time (a pop-up's life, a
// stage's statistics) and is kept open by the schema-record manager until it
// is closed. Open records of one class are chained by a join id: each
// SetAsNewInstance gives the record's exact class a new random id, and every
// record of that class taken later carries it as "event_join_id" (when the
// class requires a join key) until the next SetAsNewInstance of the class.
// The join ids are class-wide state of one run (reset with the services).

#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "core/analytics/base_schema.h"

namespace SVAnalytics {

class OpenSchema : public BaseSchema {
public:
    // A new join id (a random GUID as 36 lower-case hexadecimal characters with
    // hyphens) for the record's exact class, replacing the previous one.
    void SetAsNewInstance();
    // Whether records of the class carry the join id; true unless a class says otherwise.
    virtual bool RequiresJoinKey() const { return true; }
    // The base's special parameters, then "event_join_id" when the class
    // requires a join key and has one.
    void ApplySpecialParams() override;

    // The current join id of a record class, or the empty text when it never had one.
    static std::string JoinIdOf(const std::type_index& recordClass);
    // Forgets every join id (a new run).
    static void ResetJoinKeys();

protected:
    explicit OpenSchema(std::string eventName) : BaseSchema(std::move(eventName)) {}

private:
    static std::unordered_map<std::type_index, std::string> s_jointKeys;
};

}  // namespace SVAnalytics
