// Ownership and lifetime of decoded value trees: whatever is copied or moved
// out of a decoded tree (a subtree, a text, a key) stays valid and independent
// after the tree is gone, on this thread or another; trees decoded from the
// same text, copies and swapped values live apart; edits of a decoded tree
// (including values moved within it) keep it sound; a failed decode leaves
// nothing behind. Run under the sanitizers these catch a shared store freed
// too early, freed twice, or never.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "backend/model/json.h"
#include "core/json/json_codec.h"
#include "core/json/json_serializer.h"
#include "core/json/json_tree_builder.h"
#include "tests/support/json_member_of.h"
#include "tests/support/json_print.h"

using TestSupport::MemberOf;

using SVCore::Utils::JsonCodec;
using SVCore::Utils::JsonDecodeResult;
using SVCore::Utils::JsonList;
using SVCore::Utils::JsonReadRules;
using SVCore::Utils::JsonSerializer;
using SVCore::Utils::JsonString;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonTreeBuilder;
using SVCore::Utils::JsonValue;
using Kind = JsonValue::Kind;

namespace {

// The same text with blanks after its value, enough for the document to get
// an arena of its own (text after the value is ignored): a small document is
// built on the heap, a larger one in its arena, and both must behave alike.
std::string Padded(std::string_view text) {
    std::string s(text);
    s.append(JsonTreeBuilder::ARENA_MIN_TEXT, ' ');
    return s;
}
JsonDecodeResult CoreInArena(std::string_view text) { return JsonSerializer::TryJsonDecode(Padded(text)); }
JsonDecodeResult BackendInArena(std::string_view text) { return JSON::TryJsonDecode(Padded(text)); }

// Both codecs' front-ends, each building on the heap and in an arena.
struct Front {
    const char* name;
    JsonDecodeResult (*decode)(std::string_view);
};
const Front FRONTS[] = {
    {"core", &JsonSerializer::TryJsonDecode},
    {"backend", &JSON::TryJsonDecode},
    {"core, arena", &CoreInArena},
    {"backend, arena", &BackendInArena},
};

std::string Enc(const JsonValue& v) {
    auto text = JsonCodec::Encode(v);
    EXPECT_TRUE(text.has_value());
    return text.value_or("<not encodable>");
}

// The writer's form of a JSON text (read by the core codec, written again).
std::string Canon(std::string_view text) {
    auto r = JsonSerializer::TryJsonDecode(text);
    EXPECT_TRUE(r.success) << text;
    return Enc(r.value);
}

// A decoded tree on the heap, so that a test can drop it at a chosen moment.
std::unique_ptr<JsonValue> DecodeOwned(const Front& front, std::string_view text) {
    auto r = front.decode(text);
    EXPECT_TRUE(r.success) << text;
    return std::make_unique<JsonValue>(std::move(r.value));
}

// Printable text of n bytes, distinct per seed.
std::string Text(std::size_t n, char first = 'a') {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(first)) % 26));
    return s;
}

// Records sharing their keys, as save buckets and answers hold them.
std::string Records(std::size_t count, std::size_t from = 0) {
    std::string s = "[";
    for (std::size_t i = from; i < from + count; ++i) {
        if (i > from) s += ",";
        const std::string n = std::to_string(i);
        s += "{\"id\":" + n + ",\"name\":\"item-" + n + "\",\"description\":\"a rather longer text for item " + n +
             "\",\"tags\":[\"t\",\"" + n + "\"],\"owned\":" + (i % 2 ? "true" : "false") + ",\"meta\":{\"k\":\"v\"}}";
    }
    return s + "]";
}

const char* const DOC =
    R"({"short":"abc","long":"a text well beyond any inline size of a node","n":12345,"big":123456789012,)"
    R"("f":1.5,"list":[1,"two",{"three":3},[4]],"table":{"inner":{"deep":"value of the deep member"},"x":[true,null]},)"
    R"("empty":{},"none":[]})";

}  // namespace

// Each kind of subtree copied or moved out survives the root, then reads,
// changes and writes on its own.
TEST(JsonTreeOwnership, SubtreesOutliveTheirRoot) {
    struct Case {
        const char* key;
        const char* before;  // the subtree's text
        void (*edit)(JsonValue&);
        const char* after;  // after the edit
    };
    const Case cases[] = {
        {"short", R"("abc")", [](JsonValue& v) { v.AsString() += "-and-a-long-tail"; }, R"("abc-and-a-long-tail")"},
        {"long", R"("a text well beyond any inline size of a node")", [](JsonValue& v) { v.AsString() = "s"; },
         R"("s")"},
        {"n", "12345", [](JsonValue& v) { v = JsonValue(v.AsInt() + 1); }, "12346"},
        {"big", "123456789012", [](JsonValue& v) { v = JsonValue(v.AsLong() * 2); }, "246913578024"},
        {"list", R"([1,"two",{"three":3},[4]])",
         [](JsonValue& v) {
             auto& l = v.AsList();
             l[2].AsTable().Set("four", "a text long enough for its own block");
             l.push_back(l[1]);
             l.erase(l.begin());
         },
         R"(["two",{"three":3,"four":"a text long enough for its own block"},[4],"two"])"},
        {"table", R"({"inner":{"deep":"value of the deep member"},"x":[true,null]})",
         [](JsonValue& v) {
             auto& t = v.AsTable();
             t["inner"].AsTable()["deep"].AsString() += "!";
             t.Erase("x");
             t.Set("y", JsonList{1, 2});
         },
         R"({"inner":{"deep":"value of the deep member!"},"y":[1,2]})"},
        {"empty", "{}", [](JsonValue& v) { v.AsTable()["k"] = "v"; }, R"({"k":"v"})"},
        {"none", "[]", [](JsonValue& v) { v.AsList().emplace_back("x"); }, R"(["x"])"},
    };
    for (const auto& front : FRONTS) {
        for (const auto& c : cases) {
            for (bool move : {false, true}) {
                SCOPED_TRACE(std::string(front.name) + " " + c.key + (move ? " moved" : " copied"));
                auto root = DecodeOwned(front, DOC);
                JsonValue& inside = root->AsTable()[c.key];
                JsonValue out = move ? std::move(inside) : inside;
                if (!move) c.edit(inside);  // a copy does not see edits of the original
                root.reset();
                EXPECT_EQ(Enc(out), Canon(c.before));
                c.edit(out);
                EXPECT_EQ(Enc(out), Canon(c.after));
                EXPECT_EQ(out, front.decode(c.after).value);
            }
        }
    }
}

// Texts and keys taken out of a tree stay valid after it; two trees decoded
// from one text are independent.
TEST(JsonTreeOwnership, TextsAndKeysOutliveTheirTree) {
    for (const auto& front : FRONTS) {
        SCOPED_TRACE(front.name);
        for (std::size_t n = 0; n <= 40; ++n) {
            SCOPED_TRACE(n);
            const std::string key = Text(n, 'k');
            const std::string val = Text(n, 'v');
            const std::string text = "{\"" + key + "\":\"" + val + "\",\"" + key + "x\":[\"" + val + "\"]}";
            auto a = DecodeOwned(front, text);
            auto b = DecodeOwned(front, text);
            JsonString copiedKey = a->AsTable().begin()->first;
            JsonString copiedText = a->AsTable().begin()->second.AsString();
            JsonString movedText = std::move(a->AsTable()[key + "x"].AsList()[0].AsString());
            std::string plain = a->AsTable().begin()->second.AsString();
            a.reset();
            EXPECT_EQ(copiedKey, key);
            EXPECT_EQ(copiedKey.c_str()[n], '\0');
            EXPECT_EQ(copiedText, val);
            EXPECT_EQ(movedText, val);
            EXPECT_EQ(plain, val);
            EXPECT_EQ(Enc(*b), Canon(text));  // the other tree of the same text is intact
            copiedText += "+";
            EXPECT_EQ(copiedText, val + "+");
            EXPECT_EQ(b->AsTable()[key].AsString(), val);
            b.reset();
            EXPECT_EQ(movedText, val);
        }
    }
}

// Copies of a decoded tree are deep in both directions; copy-assignment over
// a decoded tree, self-assignment and swaps across trees keep every tree whole.
TEST(JsonTreeOwnership, CopiesAssignmentsAndSwapsAcrossTrees) {
    const std::string other = R"({"other":"the second document's longer text","list":[{"short":"abc"}]})";
    for (const auto& front : FRONTS) {
        SCOPED_TRACE(front.name);
        {  // the copy outlives the original
            auto original = DecodeOwned(front, DOC);
            JsonValue copy = *original;
            original->AsTable()["long"].AsString() += "?";
            original.reset();
            EXPECT_EQ(Enc(copy), Canon(DOC));
        }
        {  // the original outlives the copy
            auto original = DecodeOwned(front, DOC);
            auto copy = std::make_unique<JsonValue>(*original);
            copy->AsTable()["table"].AsTable().Clear();
            copy.reset();
            EXPECT_EQ(Enc(*original), Canon(DOC));
        }
        {  // copy-assigned over a decoded tree, then the source is dropped
            auto target = DecodeOwned(front, DOC);
            auto source = DecodeOwned(front, other);
            *target = *source;
            source.reset();
            EXPECT_EQ(Enc(*target), Canon(other));
            // a subtree of itself assigned over itself
            *target = target->AsTable()["list"];
            EXPECT_EQ(Enc(*target), Canon(R"([{"short":"abc"}])"));
        }
        {  // self-assignment, copy and move
            auto v = DecodeOwned(front, DOC);
            JsonValue& self = *v;
            *v = self;
            EXPECT_EQ(Enc(*v), Canon(DOC));
            *v = std::move(self);
            EXPECT_EQ(Enc(*v), Canon(DOC));
        }
        for (bool dropFirstFirst : {true, false}) {  // swapped subtrees of two trees, roots dropped in turn
            SCOPED_TRACE(dropFirstFirst);
            auto a = DecodeOwned(front, DOC);
            auto b = DecodeOwned(front, other);
            std::swap(a->AsTable()["table"], b->AsTable()["list"]);
            std::swap(a->AsTable()["long"].AsString(), b->AsTable()["other"].AsString());
            const std::string aText =
                R"({"short":"abc","long":"the second document's longer text","n":12345,"big":123456789012,)"
                R"("f":1.5,"list":[1,"two",{"three":3},[4]],"table":[{"short":"abc"}],"empty":{},"none":[]})";
            const std::string bText =
                R"({"other":"a text well beyond any inline size of a node",)"
                R"("list":{"inner":{"deep":"value of the deep member"},"x":[true,null]}})";
            (dropFirstFirst ? a : b).reset();
            if (a) {
                EXPECT_EQ(Enc(*a), Canon(aText));
            }
            if (b) {
                EXPECT_EQ(Enc(*b), Canon(bText));
            }
            (dropFirstFirst ? b : a).reset();
        }
    }
}

// Edits of a decoded tree: growth of its tables past the size where they keep
// an index, values moved from elsewhere in the same tree (a child over its
// parent, a value over a deeper one), list edits with its own elements.
TEST(JsonTreeOwnership, EditsOfADecodedTree) {
    for (const auto& front : FRONTS) {
        SCOPED_TRACE(front.name);
        {  // new keys until the table has grown several times
            auto v = DecodeOwned(front, R"({"a":1,"b":"bee","c":[1]})");
            auto& t = v->AsTable();
            JsonTable expected{{"a", 1}, {"b", "bee"}, {"c", JsonList{1}}};
            for (int i = 0; i < 40; ++i) {
                const std::string key = "key-" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 20), 'z');
                t.Set(key, JsonValue(key));
                expected.Set(key, JsonValue(key));
            }
            EXPECT_EQ(t, expected);
            for (int i = 0; i < 40; i += 3) {
                const std::string key = "key-" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 20), 'z');
                ASSERT_TRUE(t.Contains(key));
                EXPECT_EQ(t.Find(key)->AsString(), key);
                EXPECT_TRUE(t.Erase(key));
                expected.Erase(key);
            }
            t["b"].AsString() += " and more, now past the inline size";
            expected["b"] = "bee and more, now past the inline size";
            t["fresh"];
            expected.Set("fresh", JsonValue());
            EXPECT_EQ(Enc(*v), (Enc(JsonValue(expected))));
            EXPECT_FALSE(t.Contains("key-0"));
            EXPECT_TRUE(t.Contains("key-1z"));
        }
        {  // a value moved into a deeper place and a deeper one moved up
            auto v = DecodeOwned(front, R"({"a":{"b":{"c":"see"}},"top":["a top-level list",2]})");
            auto& t = v->AsTable();
            t["a"].AsTable()["b"].AsTable()["moved"] = std::move(t["top"]);
            t["up"] = std::move(t["a"].AsTable()["b"].AsTable()["c"]);
            EXPECT_EQ(Enc(*v), Canon(R"({"a":{"b":{"c":null,"moved":["a top-level list",2]}},"top":null,"up":"see"})"));
            t.Set("copyOfA", t["a"]);  // a copy of a member while the table grows
            t.Set("a", std::move(t["a"].AsTable()["b"]));
            EXPECT_EQ(Enc(*v), Canon(R"({"a":{"c":null,"moved":["a top-level list",2]},"top":null,"up":"see",)"
                               R"("copyOfA":{"b":{"c":null,"moved":["a top-level list",2]}}})"));
        }
        {  // a list grows with copies and moves of its own elements
            auto v = DecodeOwned(front, R"(["first text, long enough for a block",{"k":[1]},"s"])");
            auto& l = v->AsList();
            std::vector<JsonValue> expected(l.begin(), l.end());
            for (int i = 0; i < 30; ++i) {
                l.push_back(l[static_cast<std::size_t>(i) % 3]);
                expected.push_back(expected[static_cast<std::size_t>(i) % 3]);
                l.emplace_back(l.front());
                expected.emplace_back(expected.front());
            }
            l.insert(l.begin() + 1, l.back());
            expected.insert(expected.begin() + 1, expected.back());
            l.erase(l.begin() + 2, l.begin() + 10);
            expected.erase(expected.begin() + 2, expected.begin() + 10);
            l.resize(20);
            expected.resize(20);
            l.resize(25);
            expected.resize(25);
            l[3] = std::move(l[4]);
            expected[3] = std::move(expected[4]);
            ASSERT_EQ(l.size(), expected.size());
            EXPECT_EQ(l, JsonList(expected.begin(), expected.end()));
            l.clear();
            EXPECT_EQ(Enc(*v), Canon("[]"));
            l.push_back("after clear");
            EXPECT_EQ(Enc(*v), Canon(R"(["after clear"])"));
        }
        {  // texts appended to across the inline size, a table cleared and refilled
            auto v = DecodeOwned(front, R"({"t":"","u":"0123456789abcd","w":{"x":1,"y":2}})");
            auto& t = v->AsTable();
            for (int i = 0; i < 20; ++i) t["t"].AsString() += static_cast<char>('a' + i);
            t["u"].AsString() += "ef";
            t["w"].AsTable().Clear();
            t["w"].AsTable()["z"] = 3;
            EXPECT_EQ(Enc(*v), Canon(R"({"t":"abcdefghijklmnopqrst","u":"0123456789abcdef","w":{"z":3}})"));
            v->AsTable().Clear();
            EXPECT_EQ(Enc(*v), Canon("{}"));
        }
    }
}

// A value moved over the container that holds it, and a key read from a text
// of the table it is set into while that table grows: both arguments are
// taken before the container's old block goes.
TEST(JsonTreeOwnership, ArgumentsFromInsideTheTargetContainer) {
    for (const auto& front : FRONTS) {
        SCOPED_TRACE(front.name);
        {  // a child moved over its parent
            auto v = DecodeOwned(front, R"({"child":{"grand":{"leaf":"a leaf text longer than inline"}},"x":1})");
            *v = std::move(v->AsTable()["child"]);
            EXPECT_EQ(Enc(*v), Canon(R"({"grand":{"leaf":"a leaf text longer than inline"}})"));
            *v = std::move(v->AsTable()["grand"].AsTable()["leaf"]);
            EXPECT_EQ(Enc(*v), Canon(R"("a leaf text longer than inline")"));
            auto l = DecodeOwned(front, R"([[["inner",[1,2]]],"tail"])");
            l->AsList()[0] = std::move(l->AsList()[0].AsList()[0].AsList()[1]);
            EXPECT_EQ(Enc(*l), Canon(R"([[1,2],"tail"])"));
        }
        {  // a key taken from a short text of the same table while the table grows
            auto v = DecodeOwned(front, R"({"name":"short","a":1,"b":2,"c":3})");
            auto& t = v->AsTable();
            t.Set(t["name"].AsString(), "by value");
            EXPECT_EQ(Enc(*v), Canon(R"({"name":"short","a":1,"b":2,"c":3,"short":"by value"})"));
        }
    }
}

// Many records sharing their keys; a repeated key in one object; keys and
// texts of every length on both sides of any inline size; escapes.
TEST(JsonTreeOwnership, SharedKeysTextsAndEscapes) {
    for (const auto& front : FRONTS) {
        SCOPED_TRACE(front.name);
        {  // hundreds of records with the same keys, edited one by one
            const std::string text = Records(500);
            auto v = DecodeOwned(front, text);
            auto& l = v->AsList();
            ASSERT_EQ(l.size(), 500u);
            l[10].AsTable().Erase("name");
            l[11].AsTable()["name"].AsString() = "renamed";
            JsonValue detached = std::move(l[12]);
            auto copy = std::make_unique<JsonValue>(*v);
            v.reset();
            EXPECT_EQ(detached.AsTable()["name"].AsString(), "item-12");
            auto& c = copy->AsList();
            EXPECT_FALSE(c[10].AsTable().Contains("name"));
            EXPECT_EQ(c[11].AsTable()["name"].AsString(), "renamed");
            EXPECT_TRUE(c[12].IsNone());
            for (std::size_t i : {0u, 13u, 499u}) {
                const auto& r = c[i].AsTable();
                EXPECT_EQ(MemberOf(r, "id").AsInt(), static_cast<int32_t>(i));
                EXPECT_EQ(MemberOf(r, "name").AsString(), "item-" + std::to_string(i));
                EXPECT_EQ(std::string_view(r.begin()->first), "id");
                EXPECT_EQ(Enc(c[i]), (Enc(front.decode(Records(1, i)).value.AsList()[0])));
            }
        }
        {  // a repeated key: the later value in the earlier place
            auto v = DecodeOwned(front, R"({"a":1,"b":"first, long enough for a block","a":[2],"c":{},"b":"2"})");
            EXPECT_EQ(Enc(*v), Canon(R"({"a":[2],"b":"2","c":{}})"));
            JsonTable many;
            std::string text = "{";
            for (int i = 0; i < 40; ++i) {  // repeats within a table that keeps an index
                if (i) text += ",";
                std::string k = "k";  // appends: g++ 12 misreads a chain of additions (-Wrestrict)
                k += std::to_string(i % 20);
                text.append("\"").append(k).append("\":").append(std::to_string(i));
                many.Set(k, i);
            }
            text += "}";
            EXPECT_EQ(front.decode(text).value.AsTable(), many);
        }
        {  // every length 0..40 for keys, texts, and their empty/empty-container neighbours
            std::string text = "{";
            JsonTable expected;
            for (std::size_t n = 0; n <= 40; ++n) {
                const std::string k = Text(n, 'k'), s = Text(n, 's');
                if (n) text += ",";
                text += "\"" + k + "\":[\"" + s + "\",\"\",{},[],{\"" + s + "\":\"" + k + "\"}]";
                expected.Set(k, JsonList{s, "", JsonTable{}, JsonList{}, JsonTable{{s, k}}});
            }
            text += "}";
            auto v = DecodeOwned(front, text);
            EXPECT_EQ(v->AsTable(), expected);
            JsonTable kept = std::move(v->AsTable());
            v.reset();
            EXPECT_EQ(kept, expected);
            EXPECT_EQ(Enc(JsonValue(kept)), Canon(text));
        }
        {  // escapes, \u escapes (one and two units), in keys and texts
            const std::string text =
                R"({"esc\"a\\pe\n":"tab\there \"quoted\" back\\slash","\u00e9t\u00e9":"\u20ac \ud83d\ude00 \u0041",)"
                R"("":"","e":"\/"})";
            auto v = DecodeOwned(front, text);
            JsonTable expected{{"esc\"a\\pe\n", "tab\there \"quoted\" back\\slash"},
                               {"\xc3\xa9t\xc3\xa9", "\xe2\x82\xac \xf0\x9f\x98\x80 A"},
                               {"", ""},
                               {"e", "/"}};
            EXPECT_EQ(v->AsTable(), expected);
            JsonString key = v->AsTable().begin()->first;
            JsonString emoji = std::move(v->AsTable()["\xc3\xa9t\xc3\xa9"].AsString());
            v.reset();
            EXPECT_EQ(key, "esc\"a\\pe\n");
            EXPECT_EQ(emoji, "\xe2\x82\xac \xf0\x9f\x98\x80 A");
        }
    }
}

// A document cut at every byte fails (or, where a prefix is itself a
// value, reads), and the partial tree is dropped with nothing left behind.
TEST(JsonTreeOwnership, TruncatedDocumentsAreDroppedCleanly) {
    const std::string text = Records(12) + " ";
    for (const auto& front : FRONTS) {
        SCOPED_TRACE(front.name);
        const std::string whole = Enc(front.decode(text).value);
        for (std::size_t cut = 0; cut < text.size() - 1; ++cut) {
            auto r = front.decode(std::string_view(text).substr(0, cut));
            ASSERT_FALSE(r.success) << cut;
            EXPECT_FALSE(r.value.IsList()) << cut;
        }
        EXPECT_EQ(whole, Canon(Records(12)));
    }
}

// Integers at the edges of the value kinds, as each reader takes them; the
// writer's text of each reads back as the same kind and value up to 15 digits.
TEST(JsonTreeOwnership, IntegersAtTheEdges) {
    constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
    constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
    struct Case {
        const char* text;
        Kind kind;
        int64_t value;
    };
    const Case exact[] = {
        {"0", Kind::Int, 0},
        {"1", Kind::Int, 1},
        {"-1", Kind::Int, -1},
        {"-0", Kind::Int, 0},
        {"2147483647", Kind::Int, 2147483647},
        {"-2147483647", Kind::Int, -2147483647},
        {"-2147483648", Kind::Long, -2147483648LL},  // eleven characters below -(2^31-1): 64-bit
        {"2147483648", Kind::Long, 2147483648LL},
        {"0000000001", Kind::Int, 1},
        {"999999999999999", Kind::Long, 999999999999999LL},
        {"-999999999999999", Kind::Long, -999999999999999LL},
    };
    for (const auto& front : FRONTS) {
        for (const auto& c : exact) {
            SCOPED_TRACE(std::string(front.name) + " " + c.text);
            auto r = front.decode(c.text);
            ASSERT_TRUE(r.success);
            ASSERT_EQ(r.value.GetKind(), c.kind);
            EXPECT_EQ(c.kind == Kind::Int ? r.value.AsInt() : r.value.AsLong(), c.value);
            auto back = front.decode(Enc(r.value));
            EXPECT_EQ(back.value, r.value);
        }
    }
    // 16 digits and more read exactly as 64-bit, but are written with 15
    // significant digits, which read back as a float.
    const int64_t wide[] = {int64_t{1} << 53,         -(int64_t{1} << 53),      (int64_t{1} << 55) - 1,
                            -((int64_t{1} << 55) - 1), int64_t{1} << 55,         -(int64_t{1} << 55),
                            int64_t{1} << 56,          -(int64_t{1} << 56),      MAX,
                            MIN};
    for (const auto& front : FRONTS) {
        for (int64_t l : wide) {
            SCOPED_TRACE(std::string(front.name) + " " + std::to_string(l));
            auto r = front.decode(std::to_string(l));
            ASSERT_TRUE(r.success);
            ASSERT_TRUE(r.value.IsLong());
            EXPECT_EQ(r.value.AsLong(), l);
            JsonValue inTable = JsonTable{{"v", l}};
            EXPECT_EQ(inTable.AsTable()["v"].AsLong(), l);
            auto back = front.decode(Enc(r.value));
            ASSERT_TRUE(back.success) << Enc(r.value);
            ASSERT_TRUE(back.value.IsFloat());
            EXPECT_FLOAT_EQ(back.value.AsFloat(), static_cast<float>(l));
        }
    }
    // Beyond 64 bits both fail; the core answers 0 (64-bit) at the top level.
    for (const char* t : {"9223372036854775808", "-9223372036854775809"}) {
        SCOPED_TRACE(t);
        auto core = JsonSerializer::TryJsonDecode(t);
        EXPECT_FALSE(core.success);
        ASSERT_TRUE(core.value.IsLong());
        EXPECT_EQ(core.value.AsLong(), 0);
        auto backend = JSON::TryJsonDecode(t);
        EXPECT_FALSE(backend.success);
        EXPECT_TRUE(backend.value.IsNone());
        EXPECT_FALSE(JSON::TryJsonDecode(std::string("[") + t + "]").success);
    }
}

// Numbers built by code, inside a tree, read back as the same kind and value.
TEST(JsonTreeOwnership, CodeBuiltNumbersRoundTrip) {
    struct Case {
        JsonValue value;
        const char* text;
        Kind readsAs;
    };
    const Case cases[] = {
        {JsonValue(int32_t{-2147483647}), "-2147483647", Kind::Int},
        {JsonValue(std::numeric_limits<int32_t>::min()), "-2147483648", Kind::Long},
        {JsonValue(int64_t{-42}), "-42", Kind::Int},  // short 64-bit values read as 32-bit
        {JsonValue(int64_t{4294967296}), "4294967296", Kind::Long},
        {JsonValue(1.5f), "1.5", Kind::Float},
        {JsonValue(-0.25f), "-0.25", Kind::Float},
        {JsonValue(0.1), "0.1", Kind::Float},
        {JsonValue(2.5), "2.5", Kind::Float},
        {JsonValue(123456.75), "123456.75", Kind::Float},
        {JsonValue(3.0), "3", Kind::Int},  // a whole double is written as its integer
        {JsonValue(-0.0), "0", Kind::Int},
    };
    for (const auto& front : FRONTS) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(front.name) + " " + c.text);
            const JsonValue tree = JsonList{JsonTable{{"n", c.value}}};
            EXPECT_EQ(Enc(tree), std::string("[{\"n\":") + c.text + "}]");
            auto r = front.decode(Enc(tree));
            ASSERT_TRUE(r.success);
            const JsonValue& n = r.value.AsList()[0].AsTable()["n"];
            ASSERT_EQ(n.GetKind(), c.readsAs);
            EXPECT_EQ(static_cast<float>(n.ToDouble().value()), static_cast<float>(c.value.ToDouble().value()));
        }
    }
}

// A tree decoded on a worker; two subtrees moved to two other threads and
// dropped there while this thread drops the root and reads a copy.
TEST(JsonTreeOwnership, SubtreesDroppedOnOtherThreads) {
    const std::string text = "{\"a\":" + Records(200) + ",\"b\":" + Records(200, 200) + ",\"c\":" + Records(50) + "}";
    const std::string bText = Records(200, 200), cText = Records(50);
    for (const auto& front : FRONTS) {
        SCOPED_TRACE(front.name);
        for (int round = 0; round < 4; ++round) {
            std::unique_ptr<JsonValue> root;
            std::thread decoder([&] { root = DecodeOwned(front, text); });
            decoder.join();
            ASSERT_TRUE(root && root->IsTable());
            JsonValue a = std::move(root->AsTable()["a"]);
            JsonValue b = std::move(root->AsTable()["b"]);
            const JsonValue copy = root->AsTable()["c"];
            std::string aOut, bOut;
            std::thread ta([&, v = std::move(a)]() mutable {
                v.AsList()[0].AsTable()["name"].AsString() += " changed on a worker";
                aOut = Enc(v.AsList()[1]);
                JsonValue gone = std::move(v);
            });
            std::thread tb([&, v = std::move(b)]() mutable {
                bOut = Enc(v);
                v.AsList().clear();
            });
            root.reset();
            EXPECT_EQ(Enc(copy), Canon(cText));
            ta.join();
            tb.join();
            EXPECT_EQ(aOut, Enc(front.decode(Records(1, 1)).value.AsList()[0]));
            EXPECT_TRUE(bOut == Canon(bText));  // (not printed: a long text)
        }
    }
}

// A document of several megabytes: half its records moved into a new list,
// the root dropped, the list written again.
TEST(JsonTreeOwnership, HalfOfALargeDocumentOutlivesIt) {
    constexpr std::size_t COUNT = 40000;
    const std::string text = Records(COUNT);
    ASSERT_GT(text.size(), std::size_t{4} << 20);
    std::string expected = "[";
    for (std::size_t i = 1; i < COUNT; i += 2) {
        if (i > 1) expected += ",";
        const std::string one = Records(1, i);
        expected += one.substr(1, one.size() - 2);
    }
    expected += "]";
    for (const auto& front : FRONTS) {
        SCOPED_TRACE(front.name);
        auto root = DecodeOwned(front, text);
        JsonList half;
        half.reserve(COUNT / 2);
        auto& all = root->AsList();
        for (std::size_t i = 1; i < all.size(); i += 2) half.push_back(std::move(all[i]));
        root.reset();
        EXPECT_TRUE(Enc(JsonValue(std::move(half))) == Canon(expected));  // (not printed: megabytes)
    }
}
