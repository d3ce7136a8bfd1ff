/*
 * Turns a JSON asset into the consent texts, all or nothing: the first member of a wrong type logs
 * an error naming the asset and gives no data, so callers never see a partly filled object. The
 * result is shared and const, so its holders can keep it without copying.
 */
#include "analytics/gdpr/gdpr_data.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"

namespace SVGDPR {

namespace {

using nlohmann::json;

// The text member `name` into `out`; absent leaves it empty. False when it is not a text.
bool ReadText(const json& object, const char* name, std::string& out) {
    const auto it = object.find(name);
    // A null member counts as absent, so an optional text may be written either way.
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::shared_ptr<const GDPRData> GDPRData::Load(std::string_view path) {
    std::optional<json> asset = Engine::Resources::LoadJson(path);
    if (!asset) return nullptr;
    const std::string where = "Consent data '" + std::string(path) + "'";
    if (!asset->is_object()) {
        Engine::Log::Error(where + " must be an object");
        return nullptr;
    }
    auto data = std::make_shared<GDPRData>();
    // Pairs each JSON key with the member it fills, so a new text needs only one more row.
    const struct {
        const char* name;
        std::string GDPRData::*member;
    } texts[] = {{"titleKey", &GDPRData::titleKey},
                 {"footerKey", &GDPRData::footerKey},
                 {"revokeConsentIosKey", &GDPRData::revokeConsentIosKey},
                 {"revokeConsentAndroidKey", &GDPRData::revokeConsentAndroidKey},
                 {"acceptButton", &GDPRData::acceptButton},
                 {"privacyPolicyVersion", &GDPRData::privacyPolicyVersion},
                 {"version", &GDPRData::version}};
    for (const auto& text : texts) {
        if (!ReadText(*asset, text.name, (*data).*text.member)) {
            Engine::Log::Error(where + ", " + text.name + ": must be a text");
            return nullptr;
        }
    }
    // Checked separately because ReadText accepts an absent version, and answers are stored under
    // this id.
    if (data->version.empty()) {
        Engine::Log::Error(where + ": the policy version is missing");
        return nullptr;
    }
    const auto links = asset->find("bodyLinks");
    if (links != asset->end() && !links->is_null()) {
        if (!links->is_array()) {
            Engine::Log::Error(where + ", bodyLinks: must be a list");
            return nullptr;
        }
        for (const json& entry : *links) {
            BodyLink link;
            // One bad entry rejects the whole asset, but an entry holding only a bodyKey passes
            // and leaves the other two texts empty.
            if (!entry.is_object() || !ReadText(entry, "bodyKey", link.bodyKey) ||
                !ReadText(entry, "linkKey", link.linkKey) || !ReadText(entry, "link", link.link)) {
                Engine::Log::Error(where + ", bodyLinks: each entry is an object of three texts");
                return nullptr;
            }
            data->bodyLinks.push_back(std::move(link));
        }
    }
    return data;
}

}  // namespace SVGDPR
