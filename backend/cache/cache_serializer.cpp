/*
 * Converts the cache's objects, answers and local requests to a binary graph and back, and wraps
 * that graph in a length-prefixed gzip frame. Writing goes through Serialize and then Frame;
 * reading goes through Unframe and then Deserialize. Writer and Reader mirror each other field by
 * field with no names in the data, so a change of order or width has to be made on both sides
 * together with FORMAT_VERSION. Writer reports trouble by throwing, which Serialize turns into an
 * error text, while Reader returns false and Deserialize then gives up the whole graph.
 */
#include "backend/cache/cache_serializer.h"

#include <cstring>
#include <exception>

#include "backend/model/server_object_factory.h"
#include "backend/cache/response_object_handler.h"
#include "core/json/json_codec.h"
#include "engine/log.h"
#include "platform/codec/gzip.h"

namespace SVServer::Server {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

namespace {

// Opens the graph, not the file: in a framed file the length and the gzip stream come first.
constexpr char MAGIC[4] = {'S', 'V', 'C', 'G'};
// Shares the JSON codec's limit and bounds the recursion of Value and Table on both sides.
constexpr std::size_t MAX_DEPTH = SVCore::Utils::JsonCodec::MAX_DEPTH;

// These numbers are written to disk, so reordering them would change the meaning of existing
// files. True and False are tags of their own and need no further byte.
enum class Tag : uint8_t { None = 0, False, True, Int, Long, Float, Double, Text, List, Table };

// Appends to a vector owned by the caller, which has to outlive the writer. Numbers are split by
// shifts, lowest byte first, so the bytes do not depend on the machine.
class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : m_out(out) {}

    void U8(uint8_t v) { m_out.push_back(v); }
    void U32(uint32_t v) {
        // 258 (0x102) becomes the bytes 02 01 00 00.
        for (int i = 0; i < 4; ++i) m_out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I64(int64_t v) {
        // Unsigned, so the shifts work on the plain bit pattern; -1 becomes eight FF bytes.
        const auto u = static_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) m_out.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void Count(std::size_t n) {
        // Throws instead of cutting the number to 32 bits, which would leave the reader out of
        // step with the entries that follow.
        if (n > UINT32_MAX) throw std::length_error("more than 2^32 entries");
        U32(static_cast<uint32_t>(n));
    }
    void Text(std::string_view s) {
        // The length counts bytes and no terminator is written: "ab" takes 6 bytes, 02 00 00 00 61
        // 62.
        Count(s.size());
        m_out.insert(m_out.end(), s.begin(), s.end());
    }
    void OptionalText(const std::optional<std::string>& s) {
        // The flag keeps none apart from an empty text: none is the single byte 00, an empty text
        // is 01 followed by four zero bytes.
        U8(s ? 1 : 0);
        if (s) Text(*s);
    }
    void Texts(const std::vector<std::string>& list) {
        Count(list.size());
        for (const std::string& s : list) Text(s);
    }
    // Writes a tag and then the content that kind needs. Int and Long, like Float and Double, have
    // separate tags so that a value comes back with the kind it had.
    void Value(const JsonValue& v, std::size_t depth) {
        if (depth > MAX_DEPTH) throw std::length_error("values nest too deep");
        switch (v.GetKind()) {
            case JsonValue::Kind::None: U8(static_cast<uint8_t>(Tag::None)); break;
            case JsonValue::Kind::Bool: U8(static_cast<uint8_t>(v.AsBool() ? Tag::True : Tag::False)); break;
            case JsonValue::Kind::Int:
                U8(static_cast<uint8_t>(Tag::Int));
                U32(static_cast<uint32_t>(v.AsInt()));
                break;
            case JsonValue::Kind::Long:
                U8(static_cast<uint8_t>(Tag::Long));
                I64(v.AsLong());
                break;
            case JsonValue::Kind::Float: {
                U8(static_cast<uint8_t>(Tag::Float));
                uint32_t bits;
                const float f = v.AsFloat();
                // Copies the bit pattern, so the number returns exactly, including negative zero
                // and NaN.
                std::memcpy(&bits, &f, sizeof bits);
                U32(bits);
                break;
            }
            case JsonValue::Kind::Double: {
                U8(static_cast<uint8_t>(Tag::Double));
                int64_t bits;
                const double d = v.AsDouble();
                std::memcpy(&bits, &d, sizeof bits);
                I64(bits);
                break;
            }
            case JsonValue::Kind::String:
                U8(static_cast<uint8_t>(Tag::Text));
                Text(v.AsString());
                break;
            case JsonValue::Kind::List:
                U8(static_cast<uint8_t>(Tag::List));
                Count(v.AsList().size());
                for (const JsonValue& e : v.AsList()) Value(e, depth + 1);
                break;
            case JsonValue::Kind::Table:
                U8(static_cast<uint8_t>(Tag::Table));
                // The depth is passed on unchanged because Table adds the one level for its
                // members itself.
                Table(v.AsTable(), depth);
                break;
            case JsonValue::Kind::Unsupported:
                // Fails the whole write; skipping the value would lose data without notice.
                throw std::invalid_argument("a value of type " + v.AsUnsupported().typeName + " cannot be written");
        }
    }
    // Does not write the table tag itself; the caller puts it in front.
    void Table(const JsonTable& t, std::size_t depth) {
        Count(t.Size());
        for (const auto& [key, value] : t) {
            Text(key);
            Value(value, depth + 1);
        }
    }

private:
    std::vector<uint8_t>& m_out;
};

// Every read checks the bytes left; the first failure sticks.
class Reader {
public:
    // Keeps a view of the bytes, so the buffer has to live as long as the reader.
    explicit Reader(std::span<const uint8_t> data) : m_data(data) {}

    bool Ok() const { return m_ok; }
    bool Fail() { return m_ok = false; }
    std::size_t Left() const { return m_data.size() - m_pos; }

    bool Bytes(void* out, std::size_t n) {
        // m_pos moves only after this check, so it never passes the end and Left cannot wrap. A
        // failed reader refuses further reads, so parsing cannot resume at a wrong position.
        if (!m_ok || Left() < n) return Fail();
        std::memcpy(out, m_data.data() + m_pos, n);
        m_pos += n;
        return true;
    }
    bool U8(uint8_t& v) { return Bytes(&v, 1); }
    bool U32(uint32_t& v) {
        uint8_t b[4];
        if (!Bytes(b, 4)) return false;
        // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
        // more would reach the sign bit.
        v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
            static_cast<uint32_t>(b[3]) << 24;
        return true;
    }
    bool I64(int64_t& v) {
        uint8_t b[8];
        if (!Bytes(b, 8)) return false;
        uint64_t u = 0;
        // Starts with the last byte, the highest one, and pushes it up as the lower bytes follow.
        for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
        v = static_cast<int64_t>(u);
        return true;
    }
    // A count of entries that each take at least `minBytes` of what is left.
    bool Count(uint32_t& n, std::size_t minBytes = 1) {
        if (!U32(n)) return false;
        // Stops a damaged count before anything is allocated for it. With 20 bytes left and 13 per
        // entry, 1 entry passes and 2 fail, as 26 is more than 20. The 64-bit product cannot wrap.
        if (static_cast<uint64_t>(n) * minBytes > Left()) return Fail();
        return true;
    }
    bool Text(std::string& s) {
        uint32_t n = 0;
        if (!Count(n)) return false;
        // Count has already confirmed that n bytes remain, so they can be taken directly.
        s.assign(reinterpret_cast<const char*>(m_data.data() + m_pos), n);
        m_pos += n;
        return true;
    }
    bool OptionalText(std::optional<std::string>& s) {
        uint8_t present = 0;
        // A flag other than 0 or 1 means the data is damaged or the reader is out of step.
        if (!U8(present) || present > 1) return Fail();
        s.reset();
        if (present) {
            s.emplace();
            return Text(*s);
        }
        return true;
    }
    bool Texts(std::vector<std::string>& list) {
        uint32_t n = 0;
        // Even an empty text takes 4 bytes, for its length.
        if (!Count(n, 4)) return false;
        list.resize(n);
        for (std::string& s : list) {
            if (!Text(s)) return false;
        }
        return true;
    }
    // On false, v may be left untouched or half filled; Deserialize then drops the whole result.
    bool Value(JsonValue& v, std::size_t depth) {
        if (depth > MAX_DEPTH) return Fail();
        uint8_t tag = 0;
        if (!U8(tag)) return false;
        switch (static_cast<Tag>(tag)) {
            case Tag::None: v = JsonValue(); return true;
            case Tag::False: v = JsonValue(false); return true;
            case Tag::True: v = JsonValue(true); return true;
            case Tag::Int: {
                uint32_t u = 0;
                if (!U32(u)) return false;
                // The cast brings back the sign: 0xFFFFFFFF is -1 again.
                v = JsonValue(static_cast<int32_t>(u));
                return true;
            }
            case Tag::Long: {
                int64_t l = 0;
                if (!I64(l)) return false;
                v = JsonValue(l);
                return true;
            }
            case Tag::Float: {
                uint32_t bits = 0;
                if (!U32(bits)) return false;
                float f;
                std::memcpy(&f, &bits, sizeof f);
                v = JsonValue(f);
                return true;
            }
            case Tag::Double: {
                int64_t bits = 0;
                if (!I64(bits)) return false;
                double d;
                std::memcpy(&d, &bits, sizeof d);
                v = JsonValue(d);
                return true;
            }
            case Tag::Text: {
                std::string s;
                if (!Text(s)) return false;
                v = JsonValue(std::move(s));
                return true;
            }
            case Tag::List: {
                uint32_t n = 0;
                // One byte is the least an element can take, since a None is just its tag.
                if (!Count(n)) return false;
                JsonList list;
                list.reserve(n);
                for (uint32_t i = 0; i < n; ++i) {
                    // The new element is filled in place, and a nested list recurses one level
                    // deeper up to MAX_DEPTH.
                    if (!Value(list.emplace_back(), depth + 1)) return false;
                }
                v = JsonValue(std::move(list));
                return true;
            }
            case Tag::Table: {
                JsonTable table;
                if (!Table(table, depth)) return false;
                v = JsonValue(std::move(table));
                return true;
            }
        }
        // Reached by a byte that matches no tag, such as 12.
        return Fail();
    }
    bool Table(JsonTable& t, std::size_t depth) {
        uint32_t n = 0;
        // A member takes at least 5 bytes: 4 for the key's length and 1 for the value's tag.
        if (!Count(n, 5)) return false;
        t.Reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            std::string key;
            JsonValue value;
            if (!Text(key) || !Value(value, depth + 1)) return false;
            t.Set(std::move(key), std::move(value));
        }
        return true;
    }
    // Reads a table that has its tag in front, as Serialize writes records and request arguments;
    // another kind of value there is a failure.
    bool TableValue(JsonTable& t) {
        uint8_t tag = 0;
        if (!U8(tag) || tag != static_cast<uint8_t>(Tag::Table)) return Fail();
        return Table(t, 0);
    }

private:
    std::span<const uint8_t> m_data;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace

// Writes a 6-byte head (magic, version, root class) and then three counted sections in the order
// Deserialize expects. On an exception the bytes written so far are dropped, so a caller gets a
// complete graph or none.
std::optional<std::vector<uint8_t>> ServerCache::CacheSerializer::Serialize(std::string& error) const {
    std::vector<uint8_t> out;
    Writer w(out);
    try {
        for (char c : MAGIC) w.U8(static_cast<uint8_t>(c));
        w.U8(FORMAT_VERSION);
        w.U8(ROOT_CLASS);

        w.Count(cacheObjects.size());
        for (const auto& [key, record] : cacheObjects) {
            // A null record ends up as none here too, so both cases fail below before the record
            // is dereferenced. The type name is what the reader hands to the factory to create the
            // record again.
            auto type = record ? ServerObjectFactory::GetObjectType(*record) : std::nullopt;
            if (!type) throw std::invalid_argument("record \"" + key + "\" has no registered type");
            w.Text(key);
            w.Text(*type);
            w.U8(static_cast<uint8_t>(Tag::Table));
            w.Table(record->GenerateStoredTable(), 0);
        }

        w.Count(cacheRequests.size());
        for (const auto& [key, handler] : cacheRequests) {
            if (!handler) throw std::invalid_argument("answer \"" + key + "\" is none");
            w.Text(key);
            w.I64(handler->GetCreationTime());
            // The back end's creation key signs requests: it never goes to disk.
            w.OptionalText(std::nullopt);
            w.Texts(handler->GetOrder());
            w.Texts(handler->GetSerializableHitObjectIDs());
            w.Texts(handler->GetSerializableHelperObjectIDs());
        }

        w.Count(localCache.size());
        // Just these fields survive a restart; other request settings, such as doHeadRequest and
        // unAuthPayload, come back at their defaults.
        for (const auto& [key, request] : localCache) {
            w.Text(key);
            w.Text(request.method);
            w.OptionalText(request.endpoint);
            w.OptionalText(request.uriObject);
            w.OptionalText(request.action);
            w.OptionalText(request.requestHash);
            w.I64(request.utcOffset);
            w.U8(static_cast<uint8_t>(Tag::Table));
            w.Table(request.requestData.args, 0);
            w.I64(request.requestData.time);
            w.Text(request.requestData.uri);
        }
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    return out;
}

// Answers none for damaged data or another format version, and an empty content for a different
// root class. Callers therefore have to tell "unreadable" from "nothing in it".
std::optional<ServerCache::CacheSerializer> ServerCache::CacheSerializer::Deserialize(std::span<const uint8_t> graph,
                                                                                      ServerCache& cache) {
    Reader r(graph);
    char magic[4];
    uint8_t version = 0;
    uint8_t root = 0;
    if (!r.Bytes(magic, 4) || std::memcmp(magic, MAGIC, 4) != 0 || !r.U8(version) || version != FORMAT_VERSION ||
        !r.U8(root)) {
        return std::nullopt;
    }
    CacheSerializer content;
    if (root != ROOT_CLASS) return content;  // a root of another class reads as none

    try {
        uint32_t count = 0;
        // The smallest record is 13 bytes: key length 4, type length 4, table tag 1, member count
        // 4.
        if (!r.Count(count, 13)) return std::nullopt;
        for (uint32_t i = 0; i < count; ++i) {
            std::string key, type;
            JsonTable stored;
            if (!r.Text(key) || !r.Text(type) || !r.TableValue(stored)) return std::nullopt;
            auto record = ServerObjectFactory::CreateInstance(type);
            if (!record) {
                Engine::Log::Warning("Cache file: record \"" + key + "\" of unregistered type \"" + type + "\" skipped");
                // Skipping is possible because the record's table has been read in full, so the
                // reader already stands at the next record. The other records are kept.
                continue;
            }
            record->LoadStoredTable(stored);
            content.cacheObjects.emplace_back(std::move(key), std::move(record));
        }

        // The smallest answer is 25 bytes: key length 4, time 8, creation key flag 1, and three
        // list counts of 4.
        if (!r.Count(count, 25)) return std::nullopt;
        for (uint32_t i = 0; i < count; ++i) {
            std::string key;
            int64_t creationTime = 0;
            // Read only to step over its place in the layout; the value is not passed to the
            // handler.
            std::optional<std::string> creationKey;
            std::vector<std::string> order, hits, helpers;
            if (!r.Text(key) || !r.I64(creationTime) || !r.OptionalText(creationKey) || !r.Texts(order) ||
                !r.Texts(hits) || !r.Texts(helpers)) {
                return std::nullopt;
            }
            content.cacheRequests.emplace_back(
                std::move(key), ResponseObjectHandler::FromSerialized(cache, creationTime, std::move(order),
                                                                      std::move(hits), std::move(helpers)));
        }

        // The smallest request is 37 bytes: key and method lengths 8, four flags 4, offset 8,
        // table tag and count 5, time 8, address length 4.
        if (!r.Count(count, 37)) return std::nullopt;
        for (uint32_t i = 0; i < count; ++i) {
            std::string key;
            Request request;
            if (!r.Text(key) || !r.Text(request.method) || !r.OptionalText(request.endpoint) ||
                !r.OptionalText(request.uriObject) || !r.OptionalText(request.action) ||
                !r.OptionalText(request.requestHash) || !r.I64(request.utcOffset) ||
                !r.TableValue(request.requestData.args) || !r.I64(request.requestData.time) ||
                !r.Text(request.requestData.uri)) {
                return std::nullopt;
            }
            content.localCache.emplace_back(std::move(key), std::move(request));
        }
    } catch (const std::exception& e) {
        Engine::Log::Warning(std::string("Cache file: unreadable record: ") + e.what());
        return std::nullopt;
    }
    return content;
}

// The frame is the uncompressed length in 4 bytes, followed by the gzip stream.
std::vector<uint8_t> ServerCache::CacheSerializer::Frame(std::span<const uint8_t> graph) {
    // Checked before the length is narrowed to 32 bits, and against the same bound as in Unframe,
    // so an oversized graph fails at writing and not at the next start.
    if (static_cast<int64_t>(graph.size()) > MAX_FRAME_BYTES) throw std::length_error("cache graph beyond the frame bound");
    std::vector<uint8_t> file;
    Writer(file).U32(static_cast<uint32_t>(graph.size()));
    std::vector<uint8_t> stream = Platform::Gzip::Compress(graph.data(), graph.size());
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

std::optional<std::vector<uint8_t>> ServerCache::CacheSerializer::Unframe(std::span<const uint8_t> file) {
    Reader r(file);
    uint32_t raw = 0;
    // Once this passes the file has at least 4 bytes, so the size minus 4 below cannot wrap.
    if (!r.U32(raw)) return std::nullopt;
    // Read as signed, a length with its top bit set turns negative and is refused: 0xFFFFFFFF
    // becomes -1.
    const auto n = static_cast<int32_t>(raw);
    if (n < 0 || n > MAX_FRAME_BYTES) return std::nullopt;
    // Grows with what actually expands (never reserved up front from N).
    auto expanded = Platform::Gzip::Decompress(file.data() + 4, file.size() - 4, static_cast<std::size_t>(n));
    // The expanded size has to equal the stated length exactly, so a stream that yields fewer
    // bytes is refused as well.
    if (!expanded || expanded->size() != static_cast<std::size_t>(n)) return std::nullopt;
    return expanded;
}

std::optional<ServerCache::CacheSerializer> ServerCache::CacheSerializer::ReadFramed(std::span<const uint8_t> file,
                                                                                     ServerCache& cache) {
    auto graph = Unframe(file);
    if (!graph) return std::nullopt;
    // The expanded buffer may go when this returns, because the reader copies texts out of it.
    return Deserialize(*graph, cache);
}

}  // namespace SVServer::Server
