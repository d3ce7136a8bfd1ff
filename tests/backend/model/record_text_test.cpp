// A record's one-word text field: it answers as an optional text did, keeps
// none apart from the empty text, shares a decoded answer's text, and is
// written back byte for byte.

#include "backend/model/record_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "backend/model/json.h"
#include "backend/model/server_object_document.h"
#include "backend/model/server_object_mappings.h"

namespace {

using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVServer::Requests::RecordText;

class Note : public SVServer::Requests::ServerObjectDocument {
public:
    RecordText title;
    RecordText body;
    void AddMappings(SVServer::Server::MappingTable& table) const override {
        ServerObjectDocument::AddMappings(table);
        table.AddMapping("title", &Note::title, true);
        table.AddMapping("body", &Note::body, true);
    }
};

TEST(RecordText, AnswersAsAnOptionalTextDid) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
    };
    for (const Case& c : {Case{"none", std::nullopt}, Case{"empty", ""}, Case{"inline", "abc"},
                          Case{"long", "a text well past the six bytes a word holds"}}) {
        SCOPED_TRACE(c.name);
        const RecordText field(c.text);
        EXPECT_EQ(field.has_value(), c.text.has_value());
        EXPECT_EQ(static_cast<bool>(field), c.text.has_value());
        EXPECT_EQ(field.ToOptional(), c.text);
        EXPECT_EQ(std::optional<std::string>(field), c.text);
        EXPECT_EQ(field.value_or("fallback"), c.text.value_or("fallback"));
        EXPECT_TRUE(field == c.text);
        EXPECT_EQ(field == std::nullopt, !c.text.has_value());
        if (c.text) {
            EXPECT_EQ(std::string(*field), *c.text);
            EXPECT_EQ(field->size(), c.text->size());
            EXPECT_TRUE(field == *c.text);
            EXPECT_TRUE(field == c.text->c_str());
            EXPECT_FALSE(field == RecordText());
        } else {
            EXPECT_THROW(field.value(), std::bad_optional_access);
            EXPECT_FALSE(field == "");
            EXPECT_TRUE(field == RecordText());
        }
    }
    std::ostringstream out;
    out << RecordText("t") << "," << RecordText();
    EXPECT_EQ(out.str(), "t,(none)");
}

TEST(RecordText, AParsedTextSharesTheAnswersTextAndIsWrittenBackAsItCame) {
    // Large enough to be decoded into an arena, as the large answers are.
    const std::string text = R"({"object_id":"note_1","title":"a title long enough for a block","body":null,"pad":")" +
                             std::string(9000, 'p') + "\"}";
    JsonValue answer = JSON::JsonDecode(text);
    ASSERT_TRUE(answer.IsTable());
    Note note;
    note.ParseResponse(answer.AsTable(), true);
    ASSERT_TRUE(note.title);
    const JsonValue* title = answer.AsTable().Find("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(note.title->data(), title->AsString().data()) << "the record holds a share, not a copy";
    EXPECT_FALSE(note.body.has_value()) << "null leaves the field none";

    // Written forms: the same bytes an optional text gave (none as null).
    EXPECT_EQ(*JSON::JsonEncode(JsonValue(note.GenerateHashTable(true))),
              R"({"title":"a title long enough for a block", "body":null})");
    Note loaded;
    loaded.LoadStoredTable(note.GenerateStoredTable());
    EXPECT_EQ(loaded.title, note.title);
    EXPECT_EQ(loaded.objectID, "note_1");
    EXPECT_FALSE(loaded.body.has_value());

    // A number converts to its text, as for an optional text.
    note.ParseResponse(JsonTable{{"title", 12}}, true);
    EXPECT_EQ(note.title, "12");
}

}  // namespace
