// Behaviour every preference store shares, run against the memory store and the SQLite store.
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "PrefsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/data/MemoryPrefStore.h"
#include "engine/data/SqlitePrefStore.h"
#include "tests/support/SessionTest.h"

using namespace eng;
using namespace eng::data;

namespace {

// One store implementation to test. The name becomes the suffix of the test's name, and make
// builds the store from the test's own temp folder, which the memory store ignores.
struct StoreKind {
  const char* name;
  std::function<std::unique_ptr<PrefStore>(const std::filesystem::path& dir)> make;
};

const StoreKind kKinds[] = {
    {"Memory", [](const std::filesystem::path&) { return std::make_unique<MemoryPrefStore>(); }},
    {"Sqlite", [](const std::filesystem::path& dir) { return std::make_unique<SqlitePrefStore>(dir / "prefs.db"); }},
};

class PrefStoreTest : public SessionTest, public ::testing::WithParamInterface<StoreKind> {
 protected:
  void SetUp() override {
    store = GetParam().make(dir.Path());
  }

  // Members are destroyed in reverse order, so dir must stay above store: the store then closes
  // its database before the folder is removed.
  TempDir dir;
  std::unique_ptr<PrefStore> store;
};

TEST_P(PrefStoreTest, ValuesRoundTripExactly) {
  const int ints[] = {0, 1, -1, 42, INT_MAX, INT_MIN};
  for (int v : ints) {
    store->SetInt("i", v);
    EXPECT_EQ(store->GetInt("i", 7), v);
  }
  // -0.f compares equal to 0.f, so the loop checks the sign bit as well. denorm_min would come
  // back as zero if a store flushed tiny values.
  const float floats[] = {0.f, -0.f, 0.1f, -1234.5678f, std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(), std::numeric_limits<float>::denorm_min()};
  for (float v : floats) {
    store->SetFloat("f", v);
    float got = store->GetFloat("f", 7.f);
    EXPECT_EQ(got, v);
    EXPECT_EQ(std::signbit(got), std::signbit(v));
  }
  // The explicit length 10 covers "nul", the zero byte and "inside" (3 + 1 + 6). Without it the
  // string would be built only up to the zero byte.
  const std::string strings[] = {"", "plain", "Çağrı Öztürk ☕", std::string("nul\0inside", 10),
                                 std::string(100000, 'x'), "{\"a\":[1,2,3]}"};
  for (const auto& v : strings) {
    store->SetString("s", v);
    EXPECT_EQ(store->GetString("s", "default"), v);
  }
  // Reads see writes at once, before any commit; a commit changes nothing a read sees.
  store->Commit();
  // INT_MIN is the last value the first loop wrote, just as the JSON text is the last string
  // written.
  EXPECT_EQ(store->GetInt("i", 7), INT_MIN);
  EXPECT_EQ(store->GetString("s", "default"), "{\"a\":[1,2,3]}");
}

TEST_P(PrefStoreTest, MissingKeysYieldTheDefault) {
  LogCapture log;
  EXPECT_EQ(store->GetInt("none", -5), -5);
  EXPECT_EQ(store->GetFloat("none", 2.5f), 2.5f);
  EXPECT_EQ(store->GetString("none", "dflt"), "dflt");
  EXPECT_TRUE(store->GetFlag("none", true));
  EXPECT_FALSE(store->HasKey("none"));
  EXPECT_TRUE(log.Entries().empty());
}

TEST_P(PrefStoreTest, ReadingUnderAnotherTypeYieldsTheDefaultAndWarnsOncePerKey) {
  store->SetString("name", "Ada");
  store->SetInt("coins", 12);
  store->SetFloat("speed", 1.5f);
  LogCapture log;
  // Every frame makes six mismatched reads, two for each key, so 18 reads in all must leave just
  // three warnings.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(store->GetInt("name", -1), -1);
    EXPECT_EQ(store->GetFloat("name", -1.f), -1.f);
    EXPECT_EQ(store->GetFloat("coins", -1.f), -1.f);
    EXPECT_EQ(store->GetString("coins", "d"), "d");
    EXPECT_EQ(store->GetInt("speed", -1), -1);
    EXPECT_FALSE(store->GetFlag("speed", false));
  }
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 3);  // one per key, however often it is read
  EXPECT_TRUE(log.Contains("name"));
  EXPECT_TRUE(log.Contains("coins"));
  EXPECT_TRUE(log.Contains("speed"));
  // The value itself is untouched.
  EXPECT_EQ(store->GetString("name", ""), "Ada");
  EXPECT_EQ(store->GetInt("coins", 0), 12);
}

// Both reads of a key give the default 3, but only the first may warn: six reads, three keys,
// three warnings.
TEST_P(PrefStoreTest, NonFiniteFloatsYieldTheDefaultWithOneWarning) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  LogCapture log;
  int i = 0;
  for (float v : bad) {
    std::string key = "bad" + std::to_string(i++);
    store->SetFloat(key, v);
    EXPECT_EQ(store->GetFloat(key, 3.f), 3.f) << v;
    EXPECT_EQ(store->GetFloat(key, 3.f), 3.f) << v;
  }
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 3);
}

TEST_P(PrefStoreTest, AFlagIsTrueOnlyWhenExactlyOne) {
  struct Case {
    int stored;
    bool expected;
  };
  const Case cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {INT_MAX, false}};
  for (auto c : cases) {
    store->SetInt("flag", c.stored);
    // The default passed in is the opposite of the expected answer, so a fallback cannot pass by
    // luck. For a stored 2 the default is true and the result must still be false: an int other
    // than 1 counts as a false flag, not as a missing one.
    EXPECT_EQ(store->GetFlag("flag", !c.expected), c.expected) << c.stored;
  }
  store->SetFlag("on", true);
  store->SetFlag("off", false);
  // Flags share the int type: SetFlag writes 1 or 0, and GetInt reads the same key without a type
  // mismatch.
  EXPECT_EQ(store->GetInt("on", -1), 1);
  EXPECT_EQ(store->GetInt("off", -1), 0);
  EXPECT_TRUE(store->GetFlag("on", false));
  EXPECT_FALSE(store->GetFlag("off", true));
}

TEST_P(PrefStoreTest, DeleteKeyAndDeleteAll) {
  store->SetInt("a", 1);
  store->SetString("b", "two");
  store->Commit();
  store->DeleteKey("a");
  // Deleting a key that does not exist is allowed and leaves the other keys alone.
  store->DeleteKey("never there");
  // The deletion follows the commit and is not committed itself, yet reads must already see it.
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(store->GetInt("a", -1), -1);
  EXPECT_TRUE(store->HasKey("b"));

  store->DeleteAll();
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_TRUE(store->All().empty());
  store->SetInt("a", 3);  // the store keeps working after being emptied
  store->Commit();
  EXPECT_EQ(store->GetInt("a", -1), 3);
}

TEST_P(PrefStoreTest, AllListsEveryKeySortedWithItsType) {
  store->SetString("b", "x");
  store->SetInt("a", 1);
  store->SetFloat("c", 0.5f);
  store->SetInt("B", 2);  // byte order: upper case sorts first
  store->SetInt("a", 9);  // overwriting keeps one entry
  auto all = store->All();
  // Bytes decide the order: 'B' is 0x42 and 'a' is 0x61, so "B" leads. Comparing Value objects
  // checks the type as well as the content.
  std::vector<std::pair<std::string, Value>> expected = {{"B", 2}, {"a", 9}, {"b", std::string("x")}, {"c", 0.5f}};
  EXPECT_EQ(all, expected);
}

TEST_P(PrefStoreTest, KeysAndValuesAreStoredVerbatim) {
  // Quotes, parameter markers, escapes and wildcards would change the meaning of a statement if a
  // store pasted keys or values into SQL text. Each one is used both as a key and as a value.
  const std::string texts[] = {"'; DROP TABLE prefs; --", "\"quoted\" and 'single'", "x' OR '1'='1",
                               "?1 :key @v $v", "back\\slash\nnew line", "%_ like wildcards"};
  for (const auto& t : texts) {
    store->SetString(t, t);
    store->SetInt(t + "#n", 5);
  }
  store->Commit();
  for (const auto& t : texts) {
    EXPECT_EQ(store->GetString(t, ""), t);
    EXPECT_EQ(store->GetInt(t + "#n", 0), 5);
  }
  // Each of the six texts made two keys, the text itself and the text with "#n", so 12 entries are
  // expected. Fewer would mean that keys had merged or were lost.
  EXPECT_EQ(store->All().size(), 2 * std::size(texts));
  // A lookup by pattern would find something for "%", and a lookup by prefix would find "x' OR
  // '1'='1" for "x". Only an exact match may count.
  EXPECT_FALSE(store->HasKey("%"));
  EXPECT_FALSE(store->HasKey("x"));
}

// Runs every TEST_P above once for each entry of kKinds. A new store joins the shared tests by
// adding an entry there, with a name that is unique and made of letters, digits or underscores, as
// GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Stores, PrefStoreTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the memory store's record of the last commit

using MemoryPrefStoreTest = SessionTest;

TEST_F(MemoryPrefStoreTest, DiscardingUncommittedWritesRestoresTheLastCommit) {
  MemoryPrefStore store;
  store.SetInt("kept", 1);
  store.SetInt("changed", 1);
  store.SetInt("deleted", 1);
  store.Commit();

  store.SetInt("changed", 2);
  store.SetInt("changed", 3);
  store.DeleteKey("deleted");
  store.SetString("new", "n");
  // Keys are counted, not writes: "changed" was written twice but counts once, next to "deleted"
  // and "new". "kept" has not been touched since the commit.
  EXPECT_EQ(store.PendingKeys(), 3u);
  store.DiscardUncommitted();
  EXPECT_EQ(store.All(), (std::vector<std::pair<std::string, Value>>{{"changed", 1}, {"deleted", 1}, {"kept", 1}}));

  // DeleteAll is an uncommitted change like any other, so discarding brings back the three
  // committed keys and drops "after".
  store.DeleteAll();
  store.SetInt("after", 1);
  store.DiscardUncommitted();
  EXPECT_EQ(store.All().size(), 3u);
  EXPECT_FALSE(store.HasKey("after"));

  store.SetInt("kept", 5);
  store.Commit();
  // Nothing is pending right after a commit, so this discard must leave the 5 in place.
  store.DiscardUncommitted();
  EXPECT_EQ(store.GetInt("kept", 0), 5);
}

// ---- the process-wide store

using CurrentPrefsTest = SessionTest;

TEST_F(CurrentPrefsTest, StartsInMemoryAndReplacingCommitsTheOldStore) {
  TempDir dir;
  auto file = dir.Path() / "prefs.db";
  EXPECT_NE(dynamic_cast<MemoryPrefStore*>(&Prefs()), nullptr);

  SetPrefs(std::make_unique<SqlitePrefStore>(file));
  Prefs().SetInt("Level", 4);  // never committed by hand
  // Passing null puts a memory store in place. The old store's values do not carry over, so
  // "Level" is absent from the new one.
  SetPrefs(nullptr);
  EXPECT_NE(dynamic_cast<MemoryPrefStore*>(&Prefs()), nullptr);
  EXPECT_FALSE(Prefs().HasKey("Level"));

  // Opening the file afresh shows that the replaced store saved "Level" on its way out, although
  // no caller committed it.
  SqlitePrefStore reopened(file);
  EXPECT_EQ(reopened.GetInt("Level", 0), 4);
}

}  // namespace
