/*
 * Models three device plugins: permissions, location with keyboards, and a message broadcast. Each
 * has its own state object, created on first use and replaced whole by its Reset. Location answers
 * come from a scripted value or are derived from DeviceInfo, and its storage permission calls go
 * through the permission state. Broadcast messages are held until the first Start and afterwards
 * go straight to the sink.
 */
#include "platform/device/native_plugins.h"

#include <set>
#include <utility>

#include "platform/device/device_info.h"
#include "platform/reset_hooks.h"

namespace Platform {

namespace {

struct PermissionState {
    std::set<std::string> granted;
    bool grantOnRequest = true;
    std::vector<std::string> requests;
};

// An empty optional means the answer is derived from DeviceInfo; a set but empty value is a real
// answer and is returned as it is.
struct LocationState {
    bool available = true;
    std::optional<std::string> country;
    std::optional<std::string> languageTag;
    std::optional<std::vector<std::string>> keyboards;
    std::vector<PluginCall> calls;
};

// A start count above zero marks the plugin as started; messages collect in held only while it is
// zero.
struct BroadcastState {
    int32_t starts = 0;
    Broadcast::MessageSink sink;
    std::vector<std::pair<std::string, std::optional<std::string>>> held;
};

PermissionState& Permissions() {
    static PermissionState s_state;
    return s_state;
}

LocationState& Location() {
    static LocationState s_state;
    return s_state;
}

BroadcastState& Broadcasts() {
    static BroadcastState s_state;
    return s_state;
}

void Record(std::string method, std::vector<std::string> arguments = {}) {
    Location().calls.push_back(PluginCall{std::move(method), std::move(arguments)});
}

// One keyboard, named after the device locale with an underscore, as in "en_GB"; GetLanguageCode
// joins the same parts with a hyphen, as in "en-GB".
std::vector<std::string> DeviceKeyboards() {
    std::string language = DeviceInfo::Language();
    std::string region = DeviceInfo::Region();
    return {region.empty() ? language : language + "_" + region};
}

// The derived list is stored on first use, so the count and the indexed lookups agree even if
// DeviceInfo changes in between. The reference holds until SetKeyboards or Reset.
const std::vector<std::string>& Keyboards() {
    auto& state = Location();
    if (!state.keyboards) state.keyboards = DeviceKeyboards();
    return *state.keyboards;
}

}  // namespace

// ---- DevicePermissions ----

bool DevicePermissions::HasPermission(const std::string& permission) {
    return Permissions().granted.count(permission) != 0;
}

void DevicePermissions::RequestPermission(const std::string& permission) {
    auto& state = Permissions();
    // Recorded even when the permission is already granted, so repeated requests show up in
    // Requests.
    state.requests.push_back(permission);
    // With granting off, a request changes nothing: a permission granted earlier stays granted.
    if (state.grantOnRequest) state.granted.insert(permission);
}

void DevicePermissions::SetGranted(const std::string& permission, bool granted) {
    if (granted)
        Permissions().granted.insert(permission);
    else
        Permissions().granted.erase(permission);
}

void DevicePermissions::SetGrantOnRequest(bool grant) { Permissions().grantOnRequest = grant; }

std::vector<std::string> DevicePermissions::Requests() { return Permissions().requests; }

void DevicePermissions::Reset() { Permissions() = PermissionState{}; }

// ---- DeviceLocation ----

bool DeviceLocation::IsAvailable() { return Location().available; }
void DeviceLocation::SetAvailable(bool available) { Location().available = available; }

std::string DeviceLocation::GetCountry() {
    // Logged before the answer is chosen, so the call shows in Calls whether the country is
    // scripted or derived.
    Record("GetCountry");
    if (const auto& country = Location().country) return *country;
    return DeviceInfo::Region();
}

std::string DeviceLocation::GetLanguageCode() {
    Record("GetLanguageCode");
    if (const auto& tag = Location().languageTag) return *tag;
    std::string language = DeviceInfo::Language();
    std::string region = DeviceInfo::Region();
    return region.empty() ? language : language + "-" + region;
}

int32_t DeviceLocation::GetNumKeyboards() {
    Record("GetNumKeyboards");
    return static_cast<int32_t>(Keyboards().size());
}

std::string DeviceLocation::GetKeyboardLanguage(int32_t index) {
    Record("GetKeyboardLanguage", {std::to_string(index)});
    const auto& keyboards = Keyboards();
    // An index out of range gives an empty string but has already been logged. With a single
    // keyboard only index 0 has an answer.
    if (index < 0 || static_cast<std::size_t>(index) >= keyboards.size()) return {};
    return keyboards[static_cast<std::size_t>(index)];
}

bool DeviceLocation::CheckWriteExternalPermission() {
    Record("CheckWriteExternalPermission");
    // The answer comes from the permission state, so DevicePermissions::SetGranted and its Reset
    // change it too.
    return DevicePermissions::HasPermission(DevicePermissions::WRITE_EXTERNAL_STORAGE);
}

void DeviceLocation::RequestWriteExternalStoragePermission(const std::string& title, const std::string& body,
                                                           const std::string& okay) {
    // The three texts are only logged; whether the permission is granted depends on
    // SetGrantOnRequest.
    Record("RequestWriteExternalStoragePermission", {title, body, okay});
    DevicePermissions::RequestPermission(DevicePermissions::WRITE_EXTERNAL_STORAGE);
}

void DeviceLocation::SetCountry(std::optional<std::string> country) { Location().country = std::move(country); }

void DeviceLocation::SetLanguageCode(std::optional<std::string> languageTag) {
    Location().languageTag = std::move(languageTag);
}

// Passing nullopt makes the next keyboard query derive the list afresh from DeviceInfo; an empty
// list means a device with no keyboards.
void DeviceLocation::SetKeyboards(std::optional<std::vector<std::string>> keyboardLanguages) {
    Location().keyboards = std::move(keyboardLanguages);
}

std::vector<PluginCall> DeviceLocation::Calls() { return Location().calls; }
void DeviceLocation::ClearCalls() { Location().calls.clear(); }
void DeviceLocation::Reset() { Location() = LocationState{}; }

// ---- Broadcast ----

void Broadcast::Start() {
    // A repeated Start only raises the count, because nothing is held once the plugin has started.
    auto& state = Broadcasts();
    ++state.starts;
    // Deliver what was held; a message posted by a receiver meanwhile goes
    // straight through, since the plugin now counts as started.
    auto held = std::move(state.held);
    state.held.clear();
    // The sink has to be set before the first Start: the held messages have already been taken
    // out, and without a sink they are dropped.
    if (!state.sink) return;
    // A copy, so a receiver may replace the sink during delivery; the remaining held messages
    // still go to this one.
    auto sink = state.sink;
    for (const auto& [method, argument] : held) sink(method, argument);
}

int32_t Broadcast::StartCount() { return Broadcasts().starts; }
bool Broadcast::IsStarted() { return Broadcasts().starts > 0; }

void Broadcast::SetMessageSink(MessageSink sink) { Broadcasts().sink = std::move(sink); }

void Broadcast::Post(const std::string& method, std::optional<std::string> argument) {
    auto& state = Broadcasts();
    // Before the first Start a message is held even if a sink is set. After it, a message without
    // a sink is dropped, not held.
    if (state.starts == 0) {
        state.held.emplace_back(method, std::move(argument));
        return;
    }
    if (!state.sink) return;
    auto sink = state.sink;  // the sink may replace itself while it runs
    sink(method, argument);
}

void Broadcast::Reset() { Broadcasts() = BroadcastState{}; }

}  // namespace Platform

namespace {
// Broadcast is reset with the services, permissions and location with the device, so a reset of
// the services scope alone leaves grants and scripted locations in place.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &Platform::Broadcast::Reset) &&
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Device, &Platform::DevicePermissions::Reset) &&
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Device, &Platform::DeviceLocation::Reset);
}  // namespace
