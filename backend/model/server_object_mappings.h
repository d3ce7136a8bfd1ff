#pragma once
// The mapping registry: for every record class one table from server key to
// field (MapObject), kept in registration order. A table is built once, by the
// class's AddMappings, the first time a record of the class needs it; the
// first registration of a key wins. A table may also declare fields that have
// no JSON key: they take no part in parsing or in the JSON forms, only in the
// stored form that the cache file keeps.

#include <cassert>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "backend/model/field_codec.h"
#include "backend/model/field_type.h"
#include "backend/model/server_object_base.h"
#include "core/json/json_value.h"

namespace SVServer::Server {

// Type-erased access to one field of a record.
class FieldAccess {
public:
    virtual ~FieldAccess() = default;
    // Fills the field from a member that is present and not null.
    virtual void Parse(Requests::ServerObjectBase& record, const SVCore::Utils::JsonValue& value, bool initEmptyArrays) const = 0;
    // The field in the full (or uploadable) JSON form.
    virtual SVCore::Utils::JsonValue Write(Requests::ServerObjectBase& record, bool onlyUploadableFields) const = 0;
    // The field in the stored form, and back.
    virtual SVCore::Utils::JsonValue Store(Requests::ServerObjectBase& record) const = 0;
    virtual void Load(Requests::ServerObjectBase& record, const SVCore::Utils::JsonValue& value) const = 0;
};

// Access through a member pointer of class C (a record class or one of its bases).
template <class C, class M>
class MemberAccess final : public FieldAccess {
public:
    explicit MemberAccess(M C::*member) : m_member(member) {}

    void Parse(Requests::ServerObjectBase& record, const SVCore::Utils::JsonValue& value, bool initEmptyArrays) const override {
        FieldCodec<M>::ParseField(Field(record), value, initEmptyArrays);
    }
    SVCore::Utils::JsonValue Write(Requests::ServerObjectBase& record, bool onlyUploadableFields) const override {
        return FieldCodec<M>::Write(Field(record), onlyUploadableFields);
    }
    SVCore::Utils::JsonValue Store(Requests::ServerObjectBase& record) const override { return FieldCodec<M>::Store(Field(record)); }
    void Load(Requests::ServerObjectBase& record, const SVCore::Utils::JsonValue& value) const override {
        FieldCodec<M>::Load(Field(record), value);
    }

private:
    // The table that holds this access belongs to a class derived from C (checked
    // when the mapping was added) and is only applied to records of that class.
    M& Field(Requests::ServerObjectBase& record) const {
        assert(dynamic_cast<C*>(&record) != nullptr);
        return static_cast<C&>(record).*m_member;
    }
    M C::*m_member;
};

// One entry of a class's table.
class MapObject {
public:
    MapObject(std::string name, bool hasServerKey, bool uploadable, const FieldType& type,
              std::shared_ptr<const FieldAccess> field)
        : m_name(std::move(name)), m_hasServerKey(hasServerKey), m_uploadable(uploadable), m_type(&type),
          m_field(std::move(field)) {}

    // The server key, or the declared name of a field without one.
    const std::string& GetName() const { return m_name; }
    bool HasServerKey() const { return m_hasServerKey; }
    // Written into bodies sent to the back end.
    bool IsUploadable() const { return m_uploadable; }
    FieldKind GetKind() const { return m_type->kind; }
    const FieldType& GetType() const { return *m_type; }
    // The field; to be used on records of the table's class only.
    const FieldAccess& GetField() const { return *m_field; }

private:
    std::string m_name;
    bool m_hasServerKey;
    bool m_uploadable;
    const FieldType* m_type;
    std::shared_ptr<const FieldAccess> m_field;
};

class MappingTable {
public:
    explicit MappingTable(std::type_index type) : m_type(type) {}
    MappingTable(const MappingTable&) = delete;
    MappingTable& operator=(const MappingTable&) = delete;

    // Maps `serverKey` to a field. Ignored once the table is complete, and
    // when the key (or a declared name) is already taken: the first stays.
    template <class C, class M>
    void AddMapping(std::string serverKey, M C::*field, bool uploadable = false) {
        Add<C, M>(std::move(serverKey), true, uploadable, field);
    }
    // Declares a field that has no JSON key (kept by the stored form only).
    template <class C, class M>
    void AddUnmappedField(std::string name, M C::*field) {
        Add<C, M>(std::move(name), false, false, field);
    }

    std::type_index GetType() const { return m_type; }
    // Server keys in registration order.
    const std::vector<std::string>& GetKeys() const { return m_keys; }
    // Entries with a server key, in registration order.
    const std::vector<MapObject>& GetMapped() const { return m_mapped; }
    // Declared fields without a server key, in registration order.
    const std::vector<MapObject>& GetUnmapped() const { return m_unmapped; }
    // The entry of a server key; none for a key the class does not map.
    const MapObject* GetValue(std::string_view serverKey) const;
    // The entry of a server key or of a declared name.
    const MapObject* FindField(std::string_view name) const;
    bool IsComplete() const { return m_complete; }

private:
    friend class Requests::ServerObjectBase;

    template <class C, class M>
    void Add(std::string name, bool hasServerKey, bool uploadable, M C::*field) {
        static_assert(std::is_base_of_v<Requests::ServerObjectBase, C>, "fields belong to a record class");
        static_assert(FieldCodec<M>::IS_FIELD, "this type cannot be a record field (see field_codec.h)");
        if (m_complete || !m_prototype) return;
        if (!dynamic_cast<const C*>(m_prototype))
            throw std::logic_error("mapping \"" + name + "\" names a field of a class the record is not");
        if (!Contains(name)) {
            Insert(MapObject(std::move(name), hasServerKey, uploadable, FieldCodec<M>::Type(),
                             std::make_shared<const MemberAccess<C, M>>(field)));
        }
        // Nested record classes get their tables now, before any parse needs them.
        FieldCodec<M>::Prepare();
    }
    bool Contains(std::string_view name) const;
    void Insert(MapObject entry);
    void Begin(const Requests::ServerObjectBase& prototype) { m_prototype = &prototype; }
    void Complete() {
        m_prototype = nullptr;
        m_complete = true;
    }

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    struct Slot {
        bool mapped;
        std::size_t index;
    };

    std::type_index m_type;
    const Requests::ServerObjectBase* m_prototype = nullptr;
    bool m_complete = false;
    std::vector<MapObject> m_mapped;
    std::vector<MapObject> m_unmapped;
    std::vector<std::string> m_keys;
    std::unordered_map<std::string, Slot, Hash, std::equal_to<>> m_index;
};

// Registry of the tables, by record class. Main thread only.
class ServerObjectMappings {
public:
    // False when the class already has a table; otherwise creates its empty table.
    static bool CreateNewType(std::type_index serverObjectType);
    static const MappingTable* GetTable(std::type_index serverObjectType);
    // The entry of a key; none when the class or the key has none.
    static const MapObject* GetValue(std::type_index serverObjectType, std::string_view serverKey);
    static bool GetUploadable(std::type_index serverObjectType, std::string_view serverKey);
    // The class's server keys in registration order; none when it has no table.
    static const std::vector<std::string>* GetKeys(std::type_index serverObjectType);
    // Forgets every table; every reset of the service layer's state runs
    // this (a Services reset hook). No table may be in use at that moment.
    static void Reset();

private:
    friend class Requests::ServerObjectBase;
    static MappingTable* GetMutableTable(std::type_index serverObjectType);
    static void RemoveType(std::type_index serverObjectType);
    static std::unordered_map<std::type_index, std::unique_ptr<MappingTable>>& Tables();
};

}  // namespace SVServer::Server
