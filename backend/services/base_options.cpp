/*
 * Writes the common request arguments, leaving out unset ones, and guards against repeated keys.
 */
#include "backend/services/base_options.h"

#include <stdexcept>

namespace SVServer::Requests {

void BaseOptions::UpdateArgs(SVCore::Utils::JsonTable& args) const {
    AddArg(args, "limit", limit);
    if (sortBy) AddArg(args, "sort_by", *sortBy);
    // Only a negative size is left out; 0 is sent as a real value.
    if (hitsSize >= 0) AddArg(args, "hits_size", hitsSize);
    if (orderSize >= 0) AddArg(args, "order_size", orderSize);
    if (queryText) AddArg(args, "query_text", *queryText);
    if (filterBy) AddArg(args, "filter_by", *filterBy);
}

void BaseOptions::AddArg(SVCore::Utils::JsonTable& args, std::string key, SVCore::Utils::JsonValue value) {
    // Checked before Set, so a second "limit" throws and the first value stays in place.
    if (args.Contains(key)) throw std::logic_error("request argument \"" + key + "\" added twice");
    args.Set(std::move(key), std::move(value));
}

}  // namespace SVServer::Requests
