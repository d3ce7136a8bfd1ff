#pragma once
// Upload of the store's pending ledger changes: one POST "partial-online-data"
// carrying every change as a numbered mutation. The answer's first hit is a
// MutationHistoryData record. The upload is not written to the cache file,
// not kept for a retry after a restart, and held back while the back end has
// frozen requests; a failure reaches the caller's error callback.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_options.h"
#include "core/json/json_value.h"

namespace SVServer::Requests {

class PartialOnlineData {
public:
    // One pending change as the upload reads it. The store keeps its ledger
    // entries in this form.
    struct Mutation {
        enum class ObjectType : int32_t { BANK = 0, INVENTORY = 1 };

        int32_t mutationIndex = 0;
        int32_t amount = 0;  // negative for a spend
        std::string type;
        std::string description;
        ObjectType objectType = ObjectType::BANK;
        std::string objectKey;  // currency code (BANK) or item code (INVENTORY)
    };

    class PartialOnlineDataOptions : public BaseOptions {
    public:
        explicit PartialOnlineDataOptions(std::vector<Mutation> data,
                                          std::optional<std::vector<std::string>> returnedTypes = std::nullopt);

        // The base arguments, then "queue" (one element per mutation, in list
        // order) and "returned_object_types" (absent when there are none):
        //   {"mutation_index": i, "object_type": "bank" | "base_inventory",
        //    "parameters": {"type", "amount", "description",
        //                   "currency_code" (bank) | "item_code" (inventory)}}
        void UpdateArgs(SVCore::Utils::JsonTable& args) const override;

        const std::vector<Mutation>& GetData() const { return m_data; }

    private:
        std::vector<Mutation> m_data;
        std::optional<std::vector<std::string>> m_returnedTypes;
    };

    // POST "partial-online-data" with the options' group id and cache
    // time-out; no cache callback.
    static void SendPartialOnlineData(const PartialOnlineDataOptions& requestOptions,
                                      Server::ErrorCallback errorCallback, Server::ResponseCallback successCallback);

    // The "queue" element of one mutation.
    static SVCore::Utils::JsonTable MutationElement(const Mutation& mutation);
};

}  // namespace SVServer::Requests
