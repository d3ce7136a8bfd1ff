#pragma once
// The device's persistent vendor id: made once per installation (or after the
// save data was lost) and kept in the save data under "vendor_id".

#include <string>

namespace SVCore::Utils {

class VendorID {
public:
    static constexpr const char* VENDOR_ID_KEY = "vendor_id";

    // The saved id (also an empty one); otherwise a new one, saved at once:
    // the MD5 of the device's unique identifier, or, when the device has none
    // ("n/a"), the package identifier, ":" and the MD5 of the current time in
    // milliseconds followed by a random number from 0 to 1.
    static std::string get();
};

}  // namespace SVCore::Utils
