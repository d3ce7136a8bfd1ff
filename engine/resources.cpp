/*
 * Turns a relative resource path into a file under the assets root and hands its content back as
 * text, bytes, JSON or a prefab. The loaders build on each other: a prefab goes through JSON,
 * text, then file lookup, and a failure at any stage comes back as an empty result. Root override,
 * registered prefabs and cached prefabs share one static state, which an engine-scope reset hook
 * replaces with a fresh one.
 */
#include "engine/resources.h"
#include "platform/reset_hooks.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#ifndef HEIST_ASSETS_DIR
#define HEIST_ASSETS_DIR "assets"
#endif

namespace Engine {

namespace fs = std::filesystem;

namespace {

struct ResourceState {
    fs::path rootOverride;
    // The transparent comparator lets find take a string_view without building a string.
    // Registered prefabs are kept apart from the cache, so clearing or trimming the cache leaves
    // them alone.
    std::map<std::string, std::shared_ptr<const Prefab>, std::less<>> registered;
    std::map<std::string, std::shared_ptr<const Prefab>, std::less<>> cache;
};

ResourceState& S() {
    static ResourceState s_state;
    return s_state;
}

// Relative, no "..", no empty segments, no backslashes.
bool IsSafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    if (path.find(':') != std::string_view::npos) return false;
    size_t start = 0;
    // Equality matters here: "a/" has size 2, and the last round starts at 2, finds an empty
    // segment and refuses the trailing slash.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    // An empty file sets only the fail bit of ss, which is not checked, so it yields an empty
    // string rather than none.
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

}  // namespace

fs::path Resources::Root() {
    if (!S().rootOverride.empty()) return S().rootOverride;
    if (const char* env = std::getenv("HEIST_ASSETS_DIR"); env && *env) return fs::path(env);
    return fs::path(HEIST_ASSETS_DIR);
}

void Resources::SetRoot(fs::path root) {
    S().rootOverride = std::move(root);
    // Entries are keyed by path alone, so keeping them would serve prefabs read from the previous
    // root.
    S().cache.clear();
}

std::optional<fs::path> Resources::ResolveFile(std::string_view path) {
    if (!IsSafeRelative(path)) {
        Log::Error("Resource path refused: '" + std::string(path) + "'");
        return std::nullopt;
    }
    fs::path full = Root() / fs::path(std::string(path));
    std::error_code ec;
    if (fs::is_regular_file(full, ec)) return full;
    fs::path dir = full.parent_path();
    // The whole last part is compared with each stem, and stem() strips one extension: "Menu.v2"
    // finds "Menu.v2.json", but "Menu" does not.
    std::string stem = full.filename().string();
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    std::vector<fs::path> matches;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const fs::path& p = entry.path();
        if (p.stem().string() == stem && p.has_extension()) matches.push_back(p);
    }
    if (matches.empty()) return std::nullopt;
    // Directory order is unspecified; sorting makes "Door.json" win over "Door.png" on every run.
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    auto file = ResolveFile(path);
    if (!file) return std::nullopt;
    auto text = ReadFile(*file);
    // Drops a UTF-8 byte order mark. The casts are needed because a signed char holding 0xEF would
    // compare as -17. LoadBytes keeps the mark.
    if (text && text->size() >= 3 && static_cast<unsigned char>((*text)[0]) == 0xEF &&
        static_cast<unsigned char>((*text)[1]) == 0xBB && static_cast<unsigned char>((*text)[2]) == 0xBF)
        text->erase(0, 3);
    return text;
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view path) {
    auto file = ResolveFile(path);
    if (!file) return std::nullopt;
    auto text = ReadFile(*file);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path) {
    auto text = LoadText(path);
    if (!text) return std::nullopt;
    try {
        return nlohmann::json::parse(*text);
    } catch (const std::exception& e) {
        Log::Error("Resource '" + std::string(path) + "' is not valid JSON: " + e.what());
        return std::nullopt;
    }
}

std::shared_ptr<const Prefab> Resources::LoadPrefab(std::string_view path) {
    auto& s = S();
    if (auto it = s.registered.find(path); it != s.registered.end()) return it->second;
    if (auto it = s.cache.find(path); it != s.cache.end()) return it->second;
    auto json = LoadJson(path);
    // A failure is not cached, so the next call looks on disk again.
    if (!json) return nullptr;
    std::shared_ptr<const Prefab> prefab = Prefab::FromJson(std::move(*json), std::string(path));
    s.cache.emplace(std::string(path), prefab);
    return prefab;
}

void Resources::RegisterPrefab(std::string path, std::shared_ptr<const Prefab> prefab) {
    S().registered[std::move(path)] = std::move(prefab);
}

std::string Resources::AssetName(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void Resources::RegisterPrefab(std::string path, Prefab::Builder builder) {
    // The name is taken first because path is moved from in the next call.
    std::string name = AssetName(path);
    RegisterPrefab(std::move(path), Prefab::FromBuilder(std::move(name), std::move(builder)));
}

void Resources::UnregisterPrefab(const std::string& path) { S().registered.erase(path); }

void Resources::ResetState() { S() = ResourceState{}; }

namespace {
[[maybe_unused]] const bool s_resetRegistered = Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, &Resources::ResetState);
}

size_t Resources::UnloadUnusedAssets() {
    auto& s = S();
    size_t dropped = 0;
    for (auto it = s.cache.begin(); it != s.cache.end();) {
        // A count of one means the cache is the sole owner.
        if (it->second.use_count() == 1) {
            it = s.cache.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

}  // namespace Engine
