#pragma once
// Packaged resources under the assets root, found by path without extension
// ("Scenes/Boot", "Prefabs/Door"). The root is, in order: the value given to
// SetRoot, the environment variable HEIST_ASSETS_DIR, the build's default.
// Paths are relative and may not leave the root (".." and absolute paths are refused).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/prefab.h"

namespace Engine {

class Resources {
public:
    static std::filesystem::path Root();
    // Empty restores the environment / default root.
    static void SetRoot(std::filesystem::path root);

    // The file that holds the resource: "<root>/<path>" itself, or the first
    // (in name order) "<root>/<path>.<ext>".
    static std::optional<std::filesystem::path> ResolveFile(std::string_view path);
    static bool Exists(std::string_view path) { return ResolveFile(path).has_value(); }
    // The asset's own name: the last part of its resource path ("Audio/Menu" -> "Menu").
    static std::string AssetName(std::string_view path);

    static std::optional<std::string> LoadText(std::string_view path);
    static std::optional<std::vector<uint8_t>> LoadBytes(std::string_view path);
    // A JSON data asset; none (and an error logged) when missing or malformed.
    static std::optional<nlohmann::json> LoadJson(std::string_view path);
    // A JSON data asset read into T through nlohmann's from_json.
    template <class T>
    static std::optional<T> LoadAsset(std::string_view path) {
        auto j = LoadJson(path);
        if (!j) return std::nullopt;
        try {
            return j->get<T>();
        } catch (const std::exception& e) {
            Log::Error("Data asset '" + std::string(path) + "' could not be read: " + e.what());
            return std::nullopt;
        }
    }

    // A prefab registered at the path, else the JSON prefab file (cached).
    static std::shared_ptr<const Prefab> LoadPrefab(std::string_view path);
    static void RegisterPrefab(std::string path, std::shared_ptr<const Prefab> prefab);
    static void RegisterPrefab(std::string path, Prefab::Builder builder);
    static void UnregisterPrefab(const std::string& path);

    // Drops cached resources that nothing outside the cache holds any more
    // (registered prefabs stay); answers how many were dropped.
    static size_t UnloadUnusedAssets();

    // Forgets caches, registered prefabs and the root override.
    static void ResetState();
};

}  // namespace Engine
