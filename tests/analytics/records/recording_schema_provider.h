#pragma once
// A schema provider that records what the schema-record manager hands it:
// every call as one text in `calls` (a record as "Log(<event name>)"), and
// every record's table as taken at that moment in `sent`. A test can make
// it throw on every call instead.

#include <stdexcept>
#include <string>
#include <vector>

#include "analytics/records/base_provider.h"
#include "core/json/json_table.h"

namespace AnalyticsTesting {

class RecordingSchemaProvider : public SVAnalytics::BaseProvider {
public:
    struct Sent {
        std::string eventName;
        SVCore::Utils::JsonTable data;
    };

    void StartSession() override { Call("StartSession"); }
    void FlushSession() override { Call("FlushSession"); }
    void LogEventInternal(SVAnalytics::BaseSchema& baseSchema) override {
        Call("Log(" + baseSchema.EventName() + ")");
        sent.push_back({baseSchema.EventName(), baseSchema.GetDataHastable()});
    }
    void AppSuspendHasBegun(bool suspend) override {
        Call(suspend ? "AppSuspendHasBegun(true)" : "AppSuspendHasBegun(false)");
    }

    // The sent records named `eventName`.
    std::vector<Sent> SentNamed(const std::string& eventName) const {
        std::vector<Sent> found;
        for (const Sent& s : sent)
            if (s.eventName == eventName) found.push_back(s);
        return found;
    }
    // The text under `key` of the sent record at `index`, "(none)" without one.
    std::string TextOf(std::size_t index, const char* key) const {
        const SVCore::Utils::JsonValue* value = sent.at(index).data.Find(key);
        return value && value->IsString() ? std::string(value->AsString()) : "(none)";
    }

    bool throws = false;
    std::vector<std::string> calls;
    std::vector<Sent> sent;

private:
    void Call(const std::string& call) {
        if (throws) throw std::runtime_error("provider failed: " + call);
        calls.push_back(call);
    }
};

}  // namespace AnalyticsTesting
