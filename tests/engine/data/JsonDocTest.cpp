/*
 * Checks how a JSON document travels through a preference store: WriteJsonDocument keeps it under
 * a key as compact text, and ReadJsonDocument parses that text back or returns nullopt when there
 * is nothing usable. Each test gets a fresh MemoryPrefStore from the fixture, and several put raw
 * values under a key first to see what reading makes of them. LogCapture tells a quiet miss from
 * damage that must be reported.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/JsonDoc.h"
#include "engine/data/MemoryPrefStore.h"
#include "tests/support/SessionTest.h"

using namespace eng;
using namespace eng::data;
using nlohmann::json;

namespace {

class JsonDocTest : public SessionTest {
 protected:
  MemoryPrefStore store;
};

TEST_F(JsonDocTest, ADocumentRoundTrips) {
  json doc = {{"shelves", {{{"id", 3}, {"products", {1, 2, 2}}}}}, {"name", "O'Hara \"Loo\" Mart"}, {"open", true}};
  WriteJsonDocument(store, "Store", doc);
  EXPECT_EQ(ReadJsonDocument(store, "Store"), doc);
  EXPECT_EQ(store.GetString("Store", "").find('\n'), std::string::npos);  // compact text
}

TEST_F(JsonDocTest, MissingOrEmptyReadsAsNothingWithoutWarnings) {
  LogCapture log;
  EXPECT_EQ(ReadJsonDocument(store, "NoSuchDoc"), std::nullopt);
  store.SetString("EmptyDoc", "");
  EXPECT_EQ(ReadJsonDocument(store, "EmptyDoc"), std::nullopt);
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(JsonDocTest, DamagedTextReadsAsMissingWithOneWarningNamingTheKey) {
  // The first text is cut off inside a string. The last two start with a complete value, so a
  // parser that ignored trailing bytes would accept them.
  const char* damaged[] = {"{\"shelves\":[{\"id\":3,\"prod", "{\"a\":}", "hello", "[1,2]]", "{\"a\":1}\x01"};
  int i = 0;
  for (const char* text : damaged) {
    std::string key = "Damaged" + std::to_string(i++);
    store.SetString(key, text);
    LogCapture log;
    EXPECT_EQ(ReadJsonDocument(store, key), std::nullopt) << text;
    // The second read must fail the same way without adding to the log, so the count below stays
    // at 1.
    EXPECT_EQ(ReadJsonDocument(store, key), std::nullopt) << text;
    EXPECT_EQ(log.Entries().size(), 1u) << text;
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << text;
    EXPECT_TRUE(log.Contains("'" + key + "'")) << text;
  }
}

TEST_F(JsonDocTest, ADocumentWithBadUtf8IsStillWrittenAndReadBack) {
  json doc = {{"name", std::string("caf\xC3")}};  // truncated two-byte sequence
  WriteJsonDocument(store, "Bad", doc);
  auto back = ReadJsonDocument(store, "Bad");
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)["name"], "caf\xEF\xBF\xBD");  // U+FFFD
}

TEST_F(JsonDocTest, AKeyHoldingANumberIsNotADocument) {
  store.SetInt("NumberDoc", 5);
  EXPECT_EQ(ReadJsonDocument(store, "NumberDoc"), std::nullopt);
}

}  // namespace
