#include "backend/queue/request_data.h"

#include "backend/model/json.h"
#include "core/utils/time_utils.h"

namespace SVServer::Server {

using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

RequestData::RequestData() : time(SVCore::Utils::TimeUtils::GetEpochTimeMills()) {}

JsonTable RequestData::GenerateHashTable() const {
    JsonTable table;
    table.Set("args", args);
    table.Set("time", time);
    table.Set("uri", uri);
    return table;
}

std::string RequestData::GetJson() const {
    // A table of tables, texts and numbers always encodes; an unsupported value
    // boxed into the arguments gives the empty text, which the back end refuses.
    return JSON::JsonEncode(JsonValue(GenerateHashTable())).value_or("");
}

std::optional<RequestData> RequestData::FromHashtable(const JsonTable& table) {
    const JsonValue* time = table.Find("time");
    if (!time || !(time->IsLong() || time->IsInt())) return std::nullopt;
    RequestData data;
    data.time = time->IsLong() ? time->AsLong() : time->AsInt();
    if (const JsonValue* args = table.Find("args"))
        if (const JsonTable* t = args->GetTable()) data.args = *t;
    if (const JsonValue* uri = table.Find("uri"))
        if (const auto* s = uri->GetString()) data.uri = *s;
    return data;
}

}  // namespace SVServer::Server
