#pragma once
// The consent texts of the game and the policy version they belong to: a
// data asset (JSON, e.g. "Configs/GDPRData") named on the boot scene's consent
// interface. Every key is a localisation key; `version` is the policy version
// and the consent id under which the answer is stored and uploaded.
//
//     {"version": "privacy_v1", "titleKey": "GDPR.Title", ...,
//      "bodyLinks": [{"bodyKey": "GDPR.Body1", "linkKey": "GDPR.Link1",
//                     "link": "https://..."}]}

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace SVGDPR {

class GDPRData {
public:
    // One paragraph and the policy link below it; either key may be empty.
    struct BodyLink {
        std::string bodyKey;
        std::string linkKey;
        std::string link;
    };

    std::string titleKey;
    std::string footerKey;
    std::string revokeConsentIosKey;
    std::string revokeConsentAndroidKey;
    std::string acceptButton;
    std::string privacyPolicyVersion;
    std::string version;
    std::vector<BodyLink> bodyLinks;

    // The asset at the resource path; none (and an error logged) when it is
    // missing, malformed, a member has the wrong type or the version is empty.
    static std::shared_ptr<const GDPRData> Load(std::string_view path);
};

}  // namespace SVGDPR
