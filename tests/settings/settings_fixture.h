#pragma once
// Helpers of the settings tests: the document fixture served as the back
// end's "games-settings" answer, and dotted paths ("adSettings.
// interstitialLocationSettings[0].cooldown") into decoded JSON.

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json/json_value.h"
#include "tests/support/backend_fixtures.h"
#include "tests/support/json_print.h"

namespace SettingsTest {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

struct PathStep {
    std::string key;
    std::optional<size_t> index;  // an element of the array under `key`
};

inline std::vector<PathStep> SplitPath(const std::string& path) {
    std::vector<PathStep> steps;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '.')) {
        PathStep step;
        const size_t bracket = part.find('[');
        step.key = part.substr(0, bracket);
        if (bracket != std::string::npos) step.index = std::stoul(part.substr(bracket + 1));
        steps.push_back(std::move(step));
    }
    return steps;
}

// The value at `path`, or none when the path does not lead anywhere.
inline const JsonValue* Find(const JsonTable& root, const std::string& path) {
    const JsonTable* table = &root;
    const JsonValue* value = nullptr;
    for (const PathStep& step : SplitPath(path)) {
        if (!table) return nullptr;
        value = table->Find(step.key);
        if (!value) return nullptr;
        if (step.index) {
            const JsonList* list = value->GetList();
            if (!list || *step.index >= list->size()) return nullptr;
            value = &(*list)[*step.index];
        }
        table = value->GetTable();
    }
    return value;
}

// Sets the value at `path`, making the objects (and array elements) on the way.
inline void Set(JsonTable& root, const std::string& path, JsonValue value) {
    const std::vector<PathStep> steps = SplitPath(path);
    JsonTable* table = &root;
    for (size_t i = 0; i < steps.size(); ++i) {
        const bool last = i + 1 == steps.size();
        JsonValue* slot = table->Find(steps[i].key);
        if (!slot) slot = &table->Set(steps[i].key, steps[i].index ? JsonValue(JsonList{}) : JsonValue(JsonTable{}));
        if (steps[i].index) {
            JsonList& list = slot->AsList();
            while (list.size() <= *steps[i].index) list.emplace_back(JsonTable{});
            slot = &list[*steps[i].index];
        }
        if (last) {
            *slot = std::move(value);
            return;
        }
        if (!slot->IsTable()) *slot = JsonTable{};
        table = slot->GetTable();
    }
}

// The same tree without its values: objects stay, arrays of objects keep their
// (emptied) elements, everything else goes.
inline JsonTable Skeleton(const JsonTable& table) {
    JsonTable out;
    for (const auto& [key, value] : table) {
        if (const JsonTable* inner = value.GetTable()) {
            out.Set(key, Skeleton(*inner));
        } else if (const JsonList* list = value.GetList(); list && !list->empty() && (*list)[0].IsTable()) {
            JsonList elements;
            for (const JsonValue& element : *list) elements.emplace_back(Skeleton(element.AsTable()));
            out.Set(key, std::move(elements));
        }
    }
    return out;
}

// Paths of every value that Skeleton drops, in document order.
inline void LeafPaths(const JsonTable& table, const std::string& prefix, std::vector<std::string>& out) {
    for (const auto& [key, value] : table) {
        const std::string path = prefix.empty() ? key : prefix + "." + key;
        if (const JsonTable* inner = value.GetTable()) {
            LeafPaths(*inner, path, out);
        } else if (const JsonList* list = value.GetList(); list && !list->empty() && (*list)[0].IsTable()) {
            for (size_t i = 0; i < list->size(); ++i)
                LeafPaths((*list)[i].AsTable(), path + "[" + std::to_string(i) + "]", out);
        } else {
            out.push_back(path);
        }
    }
}

// The settings document of the fixture answer "games-settings", as the
// back-end codec decodes it.
inline JsonTable FullDocumentFixture() {
    const JsonTable answer = TestSupport::LoadBackendFixture("games-settings");
    const JsonValue* settings = Find(answer, "helper_objects.settings");
    if (!settings || !settings->IsTable()) throw std::runtime_error("the fixture holds no helper object \"settings\"");
    return settings->AsTable();
}

}  // namespace SettingsTest
