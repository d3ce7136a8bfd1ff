// Resources of the loopback back end beyond its fixture files: purchases
// (POST products/<code>/purchase). GET products is answered from the
// fixtures. The ledger upload lives in loopback_ledger.cpp.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_value.h"
#include "tests/support/loopback/loopback_backend.h"

namespace TestSupport {

namespace {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

// Gives -1 for a character that is no hex digit, which lets the caller test both digits before it
// combines them.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The raw (still escaped) path segments of the request target, each decoded
// on its own, so that an escaped "/" stays inside its segment.
std::vector<std::string> RawSegments(std::string_view target) {
    // Without a '?', find gives npos and substr keeps the whole target.
    target = target.substr(0, target.find('?'));
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < target.size()) {
        std::size_t slash = target.find('/', i);
        if (slash == std::string_view::npos) slash = target.size();
        // Empty segments are dropped, so a leading or doubled slash adds nothing:
        // "/products//purchase" yields two segments, not three.
        if (slash > i) {
            std::string decoded;
            for (std::size_t k = i; k < slash; ++k) {
                // Both digits must lie before the slash that ends this segment. "%2F" becomes 2 *
                // 16 + 15 = 47, the character '/', while an incomplete or malformed escape such as
                // "%2" or "%zz" is copied as it stands.
                if (target[k] == '%' && k + 2 < slash && HexValue(target[k + 1]) >= 0 && HexValue(target[k + 2]) >= 0) {
                    decoded += static_cast<char>(HexValue(target[k + 1]) * 16 + HexValue(target[k + 2]));
                    k += 2;
                } else {
                    decoded += target[k];
                }
            }
            out.push_back(std::move(decoded));
        }
        i = slash + 1;
    }
    return out;
}

// GET products: the fixtures. POST products/<code>/purchase: a Purchase
// record for a product the catalogue knows.
BackendAnswer Products(const BackendRequest& request, LoopbackBackend& backend) {
    // Reads go to the fixtures whatever follows in the path; the segment checks below concern
    // purchases only.
    if (request.method == "GET" || request.method == "HEAD") return backend.AnswerFromFixtures(request);
    const std::vector<std::string> segments = RawSegments(request.target);
    if (request.method != "POST" || segments.size() != 3 || segments[2] != "purchase")
        return BackendAnswer::Error(404, "Not found");
    const std::string& code = segments[1];
    // The catalogue is looked up with a copy of the request whose path alone is changed; the
    // method in the copy is still POST.
    BackendRequest catalogue = request;
    catalogue.path = "/products";
    BackendAnswer products = backend.AnswerFromFixtures(catalogue);
    bool known = false;
    // Stays unknown when the fixture answer has no hits table, so a purchase without a catalogue
    // ends in the 404 below.
    if (const JsonValue* hits = products.resources.Find("hits"); hits && hits->IsTable()) {
        for (const auto& [id, record] : hits->AsTable()) {
            // The product is matched by the record's own "code" member, not by the id under which
            // it stands in hits.
            const JsonValue* c = record.IsTable() ? record.AsTable().Find("code") : nullptr;
            if (c && c->IsString() && c->AsString() == code) known = true;
        }
    }
    if (!known) return BackendAnswer::Error(404, "Unknown product " + code);
    // The id follows the back end's request count, so two purchases get distinct ids only when the
    // count has moved between them.
    const std::string id = "purchase-" + std::to_string(backend.RequestCount());
    BackendAnswer answer;
    answer.code = 201;
    answer.message = "Created";
    answer.resources.Set("hits", JsonTable{{id, JsonTable{{"object_id", id},
                                                          {"object_type", "purchase"},
                                                          {"created_on", backend.ServerNowMillis()},
                                                          {"updated_on", backend.ServerNowMillis()},
                                                          {"deleted_on", 0},
                                                          {"product_code", code},
                                                          {"is_restore", false}}}});
    // The order list must name the same id that keys the record in hits, since readers such as
    // FixtureRecord in the ledger find a record by going from order to hits.
    answer.resources.Set("order", JsonList{JsonValue(id)});
    return answer;
}

// Ties the "products" resource name to its handler through the object's constructor; nothing else
// in this file refers to Products.
const LoopbackResource s_products("products", &Products);

}  // namespace

}  // namespace TestSupport
