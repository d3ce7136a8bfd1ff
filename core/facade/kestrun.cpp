/*
 * Keeps one facade object through which other code reaches the modules. Each Initialise method
 * takes the handles of one module group and moves them into an access object that the facade owns.
 * The server and core forwards below resolve their handle again at each call and pass the call on;
 * when the module is absent they return a fallback or do nothing, so callers need no check for the
 * module itself. A group has to be initialised before its access object exists, and a reset drops
 * all groups together.
 */
#include "core/facade/kestrun.h"
#include "platform/reset_hooks.h"

#include <string>

namespace SVCore {

// Null from constant initialisation, before dynamic initialisers run, so Instance also works when
// called from one of those.
std::unique_ptr<Kestrun> Kestrun::s_instance;

// Creates the object on first use, and again on the first use after a reset, so a reference must
// not be kept across ResetInstance.
Kestrun& Kestrun::Instance() {
    if (!s_instance) s_instance.reset(new Kestrun());
    return *s_instance;
}

// Destroys the access objects together with the facade: pointers to them taken earlier dangle, and
// the Initialise methods must run again before the groups are usable.
void Kestrun::ResetInstance() { s_instance.reset(); }

// The first call wins. Once the access object exists, a later call leaves it and its handles in
// place, and the new arguments are dropped on return. To swap modules, reset the facade first. The
// other Initialise methods keep the same rule.
void Kestrun::InitialiseCoreKestrun(ModuleHandle<SaveData::SaveDataManager> saveDataManager,
                                    ModuleHandle<Stats::UseStatsManager> useStatsManager,
                                    Engine::Ref<DeviceSettingsManager> deviceSettingsManager,
                                    ModuleHandle<ICoreUI> coreUI, ModuleHandle<IInputController> inputController,
                                    ModuleHandle<ILocalPushNotification> localPushNotification,
                                    ModuleHandle<INetworkSettingsManager> networkSettingsManager) {
    auto& k = Instance();
    if (!k.m_coreAccess)
        k.m_coreAccess = std::make_unique<CoreAccess>(
            std::move(saveDataManager), std::move(useStatsManager), std::move(deviceSettingsManager), std::move(coreUI),
            std::move(inputController), std::move(localPushNotification), std::move(networkSettingsManager));
}

void Kestrun::InitialiseLocalisationKestrun(ModuleHandle<ITextManager> textManager) {
    auto& k = Instance();
    if (!k.m_localisationAccess) k.m_localisationAccess = std::make_unique<LocalisationAccess>(std::move(textManager));
}

void Kestrun::InitialiseGameSettingsKestrun(ModuleHandle<IGameSettingsModule> gameSettingsManager) {
    auto& k = Instance();
    if (!k.m_gameSettingsAccess) k.m_gameSettingsAccess = std::make_unique<GameSettingsAccess>(std::move(gameSettingsManager));
}

// One guard covers both handles, so they have to arrive in the same call; a second call cannot add
// one that was left empty in the first.
void Kestrun::InitialiseAnalyticsKestrun(ModuleHandle<IAnalyticsHandler> analyticsHandler,
                                         ModuleHandle<IAnalyticsManager> analyticsManager) {
    auto& k = Instance();
    if (!k.m_analyticsAccess)
        k.m_analyticsAccess = std::make_unique<AnalyticsAccess>(std::move(analyticsHandler), std::move(analyticsManager));
}

void Kestrun::InitialiseMarketKestrun(ModuleHandle<IMarketManager> marketManager) {
    auto& k = Instance();
    if (!k.m_marketAccess) k.m_marketAccess = std::make_unique<MarketAccess>(std::move(marketManager));
}

void Kestrun::InitialiseRatingKestrun(ModuleHandle<IRatingsManager> ratingsManager) {
    auto& k = Instance();
    if (!k.m_ratingAccess) k.m_ratingAccess = std::make_unique<RatingAccess>(std::move(ratingsManager));
}

void Kestrun::InitialiseCrossPromotionKestrun(ModuleHandle<ICrossPromotionManager> crossPromotionManager,
                                              ModuleHandle<ICrossPromotionDisplay> crossPromotionDisplay) {
    auto& k = Instance();
    if (!k.m_crossPromotionAccess)
        k.m_crossPromotionAccess = std::make_unique<CrossPromotionAccess>(std::move(crossPromotionManager),
                                                                          std::move(crossPromotionDisplay));
}

void Kestrun::InitialiseGDPRKestrun(ModuleHandle<IGDPRManager> gdprManager) {
    auto& k = Instance();
    if (!k.m_gdprAccess) k.m_gdprAccess = std::make_unique<GDPRAccess>(std::move(gdprManager));
}

void Kestrun::InitialiseAdsKestrun(ModuleHandle<IAdsManager> adsManager) {
    auto& k = Instance();
    if (!k.m_adsAccess) k.m_adsAccess = std::make_unique<AdsAccess>(std::move(adsManager));
}

void Kestrun::InitialiseServerKestrun(ModuleHandle<IServerModule> server) {
    auto& k = Instance();
    if (!k.m_serverAccess) k.m_serverAccess = std::make_unique<ServerAccess>(std::move(server));
}

// ---- ServerAccess ----

void Kestrun::ServerAccess::WriteOutCache() {
    // Without a server module nothing is written, and the caller gets no sign of it.
    if (auto* server = m_server.Get()) server->WriteOutCache();
}

bool Kestrun::ServerAccess::GetHasAuthPlayer() const {
    auto* server = m_server.Get();
    // False covers both a missing module and a module that answers no.
    return server && server->GetHasAuthPlayer();
}

std::string Kestrun::ServerAccess::GetPlayerID() const {
    auto* server = m_server.Get();
    // An empty id is the answer when the module is missing, so check for it before using the id as
    // a key.
    return server ? server->GetPlayerID() : std::string();
}

std::string Kestrun::ServerAccess::GetInstallID() const {
    auto* server = m_server.Get();
    return server ? server->GetInstallID() : std::string();
}

bool Kestrun::ServerAccess::GetIsLiveEnvironment() const {
    auto* server = m_server.Get();
    // With no server module the environment counts as not live.
    return server && server->GetIsLiveEnvironment();
}

std::optional<std::string> Kestrun::ServerAccess::GetClientABGroupIDFromTestID(const std::string& testID) const {
    auto* server = m_server.Get();
    // A missing module gives nullopt rather than an empty group id.
    return server ? server->GetClientABGroupIDFromTestID(testID) : std::nullopt;
}

// ---- CoreAccess ----

Kestrun::CoreAccess::CoreAccess(ModuleHandle<SaveData::SaveDataManager> saveDataManager,
                                ModuleHandle<Stats::UseStatsManager> useStatsManager,
                                Engine::Ref<DeviceSettingsManager> deviceSettingsManager,
                                ModuleHandle<ICoreUI> coreUI, ModuleHandle<IInputController> inputController,
                                ModuleHandle<ILocalPushNotification> localPushNotification,
                                ModuleHandle<INetworkSettingsManager> networkSettingsManager)
    : m_saveDataManager(std::move(saveDataManager)),
      m_useStatsManager(std::move(useStatsManager)),
      m_deviceSettingsManager(std::move(deviceSettingsManager)),
      m_coreUI(std::move(coreUI)),
      m_inputController(std::move(inputController)),
      m_localPushNotification(std::move(localPushNotification)),
      m_networkSettingsManager(std::move(networkSettingsManager)) {}

// When there is no core UI the pop-up is skipped and closedCallback is destroyed without being
// called, so a flow that waits for it would not continue.
void Kestrun::CoreAccess::ShowPopUpInfo(std::function<void()> closedCallback, const std::string& overrideBodyText) {
    if (auto* coreUI = m_coreUI.Get()) coreUI->ShowInfoPopUp(std::move(closedCallback), overrideBodyText);
}

bool Kestrun::CoreAccess::CheckForConnectionToPlay(std::function<void()> closedCallback) {
    auto* network = m_networkSettingsManager.Get();
    // A missing network module allows play: the left side is then true, CheckCanPlay is not
    // reached and closedCallback is not called. Otherwise the module decides and takes over the
    // callback.
    return !network || network->CheckCanPlay(std::move(closedCallback));
}

void Kestrun::CoreAccess::CreateLocalPushNotification(int64_t inMilisecons, const std::string& title,
                                                      const std::string& messageBody, const std::string& cancelKey) {
    // Nothing is scheduled, and nothing reported, when the notification module is absent.
    if (auto* scheduler = m_localPushNotification.Get())
        scheduler->SendLocalPushNotification(inMilisecons, title, messageBody, cancelKey);
}

Engine::Canvas* Kestrun::CoreAccess::GetCanvas() const {
    auto* coreUI = m_coreUI.Get();
    // Callers must handle null, which is what they get before the core UI exists.
    return coreUI ? coreUI->GetCanvas() : nullptr;
}

bool Kestrun::CoreAccess::GetMouseButtonDown(int button) const {
    auto* input = m_inputController.Get();
    // The null test comes first, so a missing input module reads as a button that is not pressed;
    // the two methods below work the same way.
    return input && input->GetMouseButtonDown(button);
}
bool Kestrun::CoreAccess::GetMouseButton(int button) const {
    auto* input = m_inputController.Get();
    return input && input->GetMouseButton(button);
}
bool Kestrun::CoreAccess::GetMouseButtonUp(int button) const {
    auto* input = m_inputController.Get();
    return input && input->GetMouseButtonUp(button);
}

int32_t Kestrun::CoreAccess::GetInt(std::string_view bucketKey, int32_t defaultValue, std::string_view subKey) const {
    auto* save = m_saveDataManager.Get();
    // The facade takes the default before the sub key, while the manager takes it last, so the
    // arguments change places here. Keep that in mind when adding a getter. A missing manager
    // gives the default, which a caller cannot tell from a stored value equal to it.
    return save ? save->GetIntInternal(bucketKey, subKey, defaultValue) : defaultValue;
}
void Kestrun::CoreAccess::SetInt(std::string_view bucketKey, int32_t value, std::string_view subKey) {
    // Without the manager the value is lost: it is not queued for later, so a following GetInt
    // returns its default. The other setters behave alike.
    if (auto* save = m_saveDataManager.Get()) save->SetIntInternal(bucketKey, subKey, value);
}
int64_t Kestrun::CoreAccess::GetLong(std::string_view bucketKey, int64_t defaultValue, std::string_view subKey) const {
    auto* save = m_saveDataManager.Get();
    return save ? save->GetLongInternal(bucketKey, subKey, defaultValue) : defaultValue;
}
void Kestrun::CoreAccess::SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey) {
    // Unlike the other numeric setters, this one goes through SetValue with the number as decimal
    // text. 9007199254740993 is passed on as "9007199254740993" with all its digits, whereas a
    // double would round it to 9007199254740992. GetLongInternal has to read back what is stored
    // here, so change both together.
    if (auto* save = m_saveDataManager.Get()) save->SetValue(bucketKey, subKey, Utils::JsonValue(std::to_string(value)));
}
std::optional<std::string> Kestrun::CoreAccess::GetString(std::string_view bucketKey,
                                                          std::optional<std::string_view> defaultValue,
                                                          std::string_view subKey) const {
    auto* save = m_saveDataManager.Get();
    if (!save) {
        // No default stays nullopt, which lets callers such as VendorID::get tell a missing value
        // from an empty one. A given default is copied, because the view may not outlive the call.
        if (!defaultValue) return std::nullopt;
        return std::string(*defaultValue);
    }
    return save->GetStringInternal(bucketKey, subKey, defaultValue);
}
void Kestrun::CoreAccess::SetString(std::string_view bucketKey, std::optional<std::string_view> value,
                                    std::string_view subKey) {
    auto* save = m_saveDataManager.Get();
    if (!save) return;
    // An empty string is still a value and takes the first branch. Only nullopt stores a
    // default-built JsonValue, and it does so under the same key instead of calling
    // DeleteKeyInternal.
    if (value)
        save->SetValue(bucketKey, subKey, Utils::JsonValue(*value));
    else
        save->SetValue(bucketKey, subKey, Utils::JsonValue());
}
bool Kestrun::CoreAccess::GetBool(std::string_view bucketKey, bool defaultValue, std::string_view subKey) const {
    auto* save = m_saveDataManager.Get();
    return save ? save->GetBoolInternal(bucketKey, subKey, defaultValue) : defaultValue;
}
void Kestrun::CoreAccess::SetBool(std::string_view bucketKey, bool value, std::string_view subKey) {
    if (auto* save = m_saveDataManager.Get()) save->SetBoolInternal(bucketKey, subKey, value);
}
float Kestrun::CoreAccess::GetFloat(std::string_view bucketKey, float defaultValue, std::string_view subKey) const {
    auto* save = m_saveDataManager.Get();
    return save ? save->GetFloatInternal(bucketKey, subKey, defaultValue) : defaultValue;
}
void Kestrun::CoreAccess::SetFloat(std::string_view bucketKey, float value, std::string_view subKey) {
    if (auto* save = m_saveDataManager.Get()) save->SetFloatInternal(bucketKey, subKey, value);
}
void Kestrun::CoreAccess::DeleteKey(std::string_view bucketKey, std::string_view subKey) {
    // Takes the sub key as the getters and setters do; pass the same pair that was used to store
    // the value.
    if (auto* save = m_saveDataManager.Get()) save->DeleteKeyInternal(bucketKey, subKey);
}
void Kestrun::CoreAccess::SaveBucketData() {
    // The setters and DeleteKey above do not call Save themselves, so call this after a group of
    // changes to request one.
    if (auto* save = m_saveDataManager.Get()) save->Save();
}

}  // namespace SVCore

namespace {
// The initialiser is there for its side effect: it registers the reset at load time, and nothing
// reads the constant. Only the function's address is passed, so this does not create the facade,
// and running the hook with no instance does no harm.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &SVCore::Kestrun::ResetInstance);
}  // namespace
