/*
 * Turns a list of ledger changes into the arguments of one POST and submits it. The options build
 * the "queue" list by calling MutationElement for each change, so the shape of an element is
 * decided there alone.
 */
#include "backend/services/ledger/partial_online_data.h"

#include <utility>

#include "backend/services/service_request.h"

namespace SVServer::Requests {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

PartialOnlineData::PartialOnlineDataOptions::PartialOnlineDataOptions(
    std::vector<Mutation> data, std::optional<std::vector<std::string>> returnedTypes)
    : m_data(std::move(data)), m_returnedTypes(std::move(returnedTypes)) {}

void PartialOnlineData::PartialOnlineDataOptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    JsonList queue;
    queue.reserve(m_data.size());
    for (const Mutation& mutation : m_data) queue.emplace_back(MutationElement(mutation));
    AddArg(args, "queue", std::move(queue));
    // Only an absent optional skips this block; a present but empty list still reaches AddArg as
    // an empty JsonList.
    if (m_returnedTypes) {
        JsonList types;
        types.reserve(m_returnedTypes->size());
        for (const std::string& type : *m_returnedTypes) types.emplace_back(type);
        AddArg(args, "returned_object_types", std::move(types));
    }
}

void PartialOnlineData::SendPartialOnlineData(const PartialOnlineDataOptions& requestOptions,
                                              Server::ErrorCallback errorCallback,
                                              Server::ResponseCallback successCallback) {
    ServiceRequest::Submit(ServiceRequest::Make("POST", "partial-online-data", requestOptions), requestOptions,
                           std::move(errorCallback), std::move(successCallback), nullptr);
}

JsonTable PartialOnlineData::MutationElement(const Mutation& mutation) {
    // This one flag picks both the key name and "object_type", so the two can't disagree. Whatever
    // is not BANK counts as inventory. A spend of 5 with index 7 on currency "gems" gives
    // "mutation_index" 7, "object_type" "bank", "amount" -5 and "currency_code" "gems".
    const bool bank = mutation.objectType == Mutation::ObjectType::BANK;
    JsonTable parameters;
    parameters.Set("type", mutation.type);
    parameters.Set("amount", mutation.amount);
    parameters.Set("description", mutation.description);
    parameters.Set(bank ? "currency_code" : "item_code", mutation.objectKey);
    JsonTable element;
    element.Set("mutation_index", mutation.mutationIndex);
    element.Set("object_type", bank ? "bank" : "base_inventory");
    element.Set("parameters", std::move(parameters));
    return element;
}

}  // namespace SVServer::Requests
