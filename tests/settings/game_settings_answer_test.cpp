// The settings document as the back end delivers it: the helper object
// "settings" of a "games-settings" answer, filed in the object cache as a
// record of type "game", where only a later document for this game replaces
// the one held, and written whole into the cache file.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/cache/server_cache.h"
#include "backend/model/server_object_factory.h"
#include "backend/cache/response_object_handler.h"
#include "settings/settings_sections.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/service_fixture.h"

namespace {

using namespace SVGameSettings::GameSettings;
using SettingsTest::JsonTable;
using SettingsTest::JsonValue;
using SVServer::Server::ResponseObjectHandler;
using SVServer::Server::ServerCache;
using SVServer::Server::ServerObjectFactory;

class SettingsAnswerTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The type has to be registered before an answer is handled, so that the settings helper
        // can be built as a GameSettings.
        GameSettings::RegisterType();
    }
    // A "games-settings" answer carrying `document`.
    static JsonTable Answer(JsonTable document) {
        JsonTable helpers;
        helpers.Set("settings", std::move(document));
        JsonTable answer;
        answer.Set("hits", JsonTable{});
        answer.Set("order", SVCore::Utils::JsonList{});
        answer.Set("helper_objects", std::move(helpers));
        return answer;
    }
    // The taser value serves as a label: it tells the tests which of several otherwise similar
    // documents they are looking at.
    static JsonTable Document(const char* gameID, int64_t updatedOn, int32_t repeatTaserOffer) {
        JsonTable taser;
        taser.Set("repeatTaserOffer", repeatTaserOffer);
        JsonTable doc;
        doc.Set("gameID", gameID);
        doc.Set("updated_on", updatedOn);
        doc.Set("taserSettings", std::move(taser));
        return doc;
    }
    ServerCache m_cache;
};

TEST_F(SettingsAnswerTest, TheAnswerCarriesTheDocumentAsItsSettingsHelper) {
    // The test never stores into m_cache itself, so the item found there below was filed by the
    // handler from the answer.
    ResponseObjectHandler handler(Answer(SettingsTest::FullDocumentFixture()), m_cache);
    const auto doc = handler.GetHelperObject<GameSettings>();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(handler.GetHelperObject<GameSettings>(GameSettings::OBJECT_ID), doc);

    // A second copy is parsed without handler or cache and compared as a table, to show that the
    // answer path yields the same fields.
    GameSettings direct;
    direct.ParseResponse(SettingsTest::FullDocumentFixture(), true);
    EXPECT_EQ(doc->GenerateHashTable(false), direct.GenerateHashTable(false));

    const auto held = m_cache.GetObject(GameSettings::OBJECT_ID);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->objectData, doc);
}

TEST_F(SettingsAnswerTest, TheCacheKeepsTheDocumentUntilALaterOneForThisGameArrives) {
    struct Arrival {
        const char* what;
        const char* gameID;
        int64_t updatedOn;
        int32_t repeatTaserOffer;
        int32_t heldAfter;  // repeatTaserOffer of the document the cache then holds
    };
    // The rows depend on their order because m_cache keeps its document from one to the next.
    // After the second row it holds time 2000: 9000 is refused for the other game, 2000 and 1500
    // for not being later, and 2001 replaces it.
    const Arrival arrivals[] = {
        {"first copy, another game: nothing held, so it is taken", "other", 1000, 1, 1},
        {"this game, later", "vantrel", 2000, 2, 2},
        {"another game, later still", "other", 9000, 3, 2},
        {"this game, same time", "vantrel", 2000, 4, 2},
        {"this game, earlier", "vantrel", 1500, 5, 2},
        {"this game, later", "vantrel", 2001, 6, 6},
    };
    for (const Arrival& a : arrivals) {
        ResponseObjectHandler handler(Answer(Document(a.gameID, a.updatedOn, a.repeatTaserOffer)), m_cache);
        const auto delivered = handler.GetHelperObject<GameSettings>();
        ASSERT_NE(delivered, nullptr) << a.what;
        // The handler hands out the document the cache holds, not the one just sent: the row
        // sending 3 gets 2 back.
        EXPECT_EQ(delivered->taserSettings->repeatTaserOffer, a.heldAfter) << a.what;
        const auto held = std::dynamic_pointer_cast<GameSettings>(m_cache.GetObject(GameSettings::OBJECT_ID)->objectData);
        ASSERT_NE(held, nullptr) << a.what;
        EXPECT_EQ(held->taserSettings->repeatTaserOffer, a.heldAfter) << a.what;
    }
}

// The cache file keeps the stored form: every field, the one without a key
// included, and absent sections as absent.
TEST_F(SettingsAnswerTest, TheCacheFileKeepsTheWholeDocument) {
    auto full = std::make_shared<GameSettings>();
    full->ParseResponse(SettingsTest::FullDocumentFixture(), true);
    // Set by hand to a known value so the comparison would notice if the stored form left the
    // field out.
    full->taserSettings->timeBeforeNoThanks = 2500.0f;
    auto sparse = std::make_shared<GameSettings>();
    // This document carries just the taser section, so the others must come back absent and not as
    // default ones.
    sparse->ParseResponse(Document("vantrel", 3000, 7), true);
    for (const auto& doc : {full, sparse}) {
        const JsonTable stored = doc->GenerateStoredTable();
        {
            ServerCache writer;
            doc->SetWriteToDisk();
            writer.SetObject(GameSettings::OBJECT_ID, doc);
            ASSERT_TRUE(writer.WriteOutSerializeCache());
        }
        // A separate cache that never saw doc, so what it returns has to come from the file. On
        // the second pass the same id must give the sparse document and not the full one written
        // before.
        ServerCache reader;
        reader.LoadCache();
        const auto item = reader.GetObject(GameSettings::OBJECT_ID);
        ASSERT_TRUE(item);
        const auto loaded = std::dynamic_pointer_cast<GameSettings>(item->objectData);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GenerateStoredTable(), stored);
    }
}

}  // namespace
