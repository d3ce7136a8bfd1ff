#pragma once
// Record classes used by the record-model and factory tests.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "backend/model/json.h"
#include "backend/model/server_object_document.h"
#include "backend/model/server_object_mappings.h"
#include "tests/support/json_print.h"

namespace RecordTestTypes {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVServer::Requests::ServerObjectBase;
using SVServer::Requests::ServerObjectDocument;
using SVServer::Server::MappingTable;

// A nested record: derives from the base directly, two uploadable fields.
class Part : public ServerObjectBase {
public:
    std::optional<std::string> code;
    int32_t amount = 0;
    bool secret = false;

    void AddMappings(MappingTable& table) const override {
        table.AddMapping("code", &Part::code, true);
        table.AddMapping("amount", &Part::amount, true);
        table.AddMapping("secret", &Part::secret);
    }
};

// A document with one field of every kind and one field without a JSON key.
class Sink : public ServerObjectDocument {
public:
    std::optional<std::string> text;
    bool flag = false;
    int32_t count = 0;
    int64_t big = 0;
    float ratio = 0.0f;
    std::optional<JsonTable> raw;
    std::shared_ptr<Part> part;
    std::optional<std::vector<std::string>> names;
    std::optional<std::vector<int32_t>> numbers;
    std::optional<std::vector<int64_t>> stamps;
    std::optional<std::vector<float>> ratios;
    std::optional<std::vector<std::shared_ptr<Part>>> parts;
    std::optional<std::vector<std::vector<int32_t>>> grid;
    std::map<std::string, int32_t> balances;
    std::map<std::string, std::string> labels;
    std::map<std::string, std::shared_ptr<Part>> partsByCode;
    std::map<std::string, std::vector<std::string>> tags;
    std::map<std::string, std::map<std::string, int32_t>> nested;
    int32_t localOnly = 0;

    void AddMappings(MappingTable& table) const override {
        ServerObjectDocument::AddMappings(table);
        table.AddMapping("text", &Sink::text);
        table.AddMapping("flag", &Sink::flag);
        table.AddMapping("count", &Sink::count);
        table.AddMapping("big", &Sink::big);
        table.AddMapping("ratio", &Sink::ratio);
        table.AddMapping("raw", &Sink::raw);
        table.AddMapping("part", &Sink::part, true);
        table.AddMapping("names", &Sink::names);
        table.AddMapping("numbers", &Sink::numbers);
        table.AddMapping("stamps", &Sink::stamps);
        table.AddMapping("ratios", &Sink::ratios);
        table.AddMapping("parts", &Sink::parts, true);
        table.AddMapping("grid", &Sink::grid);
        table.AddMapping("balances", &Sink::balances);
        table.AddMapping("labels", &Sink::labels);
        table.AddMapping("parts_by_code", &Sink::partsByCode);
        table.AddMapping("tags", &Sink::tags);
        table.AddMapping("nested", &Sink::nested);
        table.AddUnmappedField("localOnly", &Sink::localOnly);
    }
};

// A record whose constructor sets defaults, as settings sections do.
class Defaulted : public ServerObjectBase {
public:
    Defaulted() : names(std::vector<std::string>{"default"}), limit(3) {}
    std::optional<std::vector<std::string>> names;
    int32_t limit;

    void AddMappings(MappingTable& table) const override {
        table.AddMapping("names", &Defaulted::names);
        table.AddMapping("limit", &Defaulted::limit);
    }
};

// Counts how often its table is built; maps one key twice.
class Counting : public ServerObjectBase {
public:
    static inline int s_addMappingsCalls = 0;
    int32_t first = 0;
    int32_t second = 0;
    int32_t hidden = 0;

    void AddMappings(MappingTable& table) const override {
        ++s_addMappingsCalls;
        table.AddMapping("value", &Counting::first);
        table.AddMapping("value", &Counting::second, true);
        table.AddUnmappedField("value", &Counting::hidden);
        table.AddUnmappedField("hidden", &Counting::hidden);
    }
};

// Maps a field of a class it does not derive from.
class Stray : public ServerObjectBase {
public:
    void AddMappings(MappingTable& table) const override { table.AddMapping("amount", &Part::amount); }
};

// A tree of records, for deep and wide nesting.
class Node : public ServerObjectBase {
public:
    int32_t depth = 0;
    std::shared_ptr<Node> child;
    std::optional<std::vector<std::shared_ptr<Node>>> children;

    void AddMappings(MappingTable& table) const override {
        table.AddMapping("depth", &Node::depth);
        table.AddMapping("child", &Node::child);
        table.AddMapping("children", &Node::children);
    }
};

// A document that refuses to be replaced in the cache.
class Pinned : public ServerObjectDocument {
public:
    bool DisableOverwriteCache() const override { return true; }
};

}  // namespace RecordTestTypes
