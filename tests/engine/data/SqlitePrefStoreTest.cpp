// The SQLite store on disk: persistence, frame transactions, foreign rows, unusable files.
#include <fstream>
#include <functional>
#include <iterator>

#include "PrefsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/data/SqlitePrefStore.h"
#include "tests/support/SessionTest.h"

using namespace eng;
using namespace eng::data;

namespace {

// file is initialised from dir, so dir has to be declared first.
class SqlitePrefStoreTest : public SessionTest {
 protected:
  TempDir dir;
  std::filesystem::path file = dir.Path() / "prefs.db";
};

// Reads the raw bytes so that two states of a file can be compared exactly. A file that cannot be
// opened gives an empty string.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(SqlitePrefStoreTest, ValuesSurviveClosingAndReopening) {
  {
    SqlitePrefStore store(file);
    ASSERT_TRUE(store.IsPersistent());
    store.SetInt("Currency", 950);
    store.SetFloat("Volume", 0.75f);
    store.SetString("Name", "'; DROP TABLE prefs; --");
    store.Commit();
    store.SetInt("Gone", 1);
    store.Commit();
    // No Commit follows these last two changes, so closing the store has to save both the new key
    // and the deletion.
    store.SetInt("Day", 3);  // committed by closing
    store.DeleteKey("Gone");
  }
  SqlitePrefStore store(file);
  EXPECT_EQ(store.GetInt("Currency", 0), 950);
  EXPECT_EQ(store.GetFloat("Volume", 0), 0.75f);
  EXPECT_EQ(store.GetString("Name", ""), "'; DROP TABLE prefs; --");
  EXPECT_EQ(store.GetInt("Day", 0), 3);
  EXPECT_FALSE(store.HasKey("Gone"));

  store.DeleteAll();
  store.Commit();
  // A second store reads the file while the first is still open, so it sees an empty table only
  // because the deletion was committed.
  EXPECT_TRUE(SqlitePrefStore(file).All().empty());
}

TEST_F(SqlitePrefStoreTest, OpeningCreatesMissingFolders) {
  auto deep = dir.Path() / "a" / "b c" / "prefs.db";
  {
    SqlitePrefStore store(deep);
    EXPECT_TRUE(store.IsPersistent());
    store.SetInt("x", 1);
  }
  EXPECT_TRUE(std::filesystem::exists(deep));
  EXPECT_EQ(SqlitePrefStore(deep).GetInt("x", 0), 1);
}

TEST_F(SqlitePrefStoreTest, AFramesWritesBecomeVisibleToOthersOnlyTogetherAtCommit) {
  SqlitePrefStore store(file);
  store.SetInt("seed", 1);
  store.Commit();
  // Has its own connection, so it sees the last committed state and none of the store's open
  // transaction.
  RawDb other(file);
  // Write-ahead logging lets this connection read while the store has a write transaction open.
  EXPECT_EQ(other.Text("PRAGMA journal_mode"), "wal");

  store.SetInt("Currency", 990);
  store.SetInt("Bought", 1);
  store.DeleteKey("seed");
  // The table still holds just "seed": neither the two new rows nor the deletion may show before
  // the commit.
  EXPECT_EQ(other.Text("SELECT count(*) FROM prefs"), "1");
  EXPECT_EQ(other.Text("SELECT key FROM prefs"), "seed");
  store.Commit();
  // The sorted subquery fixes the order of the joined text. All three changes must appear at once,
  // the missing "seed" included.
  EXPECT_EQ(other.Text("SELECT group_concat(key || '=' || value, ',') FROM (SELECT * FROM prefs ORDER BY key)"),
            "Bought=1,Currency=990");
  store.Commit();  // a frame without writes commits nothing and fails nothing
}

TEST_F(SqlitePrefStoreTest, RowsItCannotDecodeReadAsMissingWithOneWarningEach) {
  { SqlitePrefStore(file).SetInt("good", 1); }
  struct Case {
    const char* key;
    const char* type;
    const char* value;  // SQL literal
  };
  // Each row breaks one rule. The first two have a type tag that is unknown or not text; the
  // others have a known tag with a value of the wrong kind or size, such as 10000000000, which is
  // above the int limit of 2147483647.
  const Case cases[] = {
      {"tag_unknown", "'bool'", "1"},      {"tag_not_text", "7", "1"},
      {"int_as_text", "'int'", "'12'"},   {"int_too_big", "'int'", "10000000000"},
      {"int_real", "'int'", "1.5"},       {"float_as_text", "'float'", "'1.5'"},
      {"string_blob", "'string'", "x'00ff'"}, {"string_null", "'string'", "NULL"},
  };
  {
    RawDb raw(file);
    for (auto& c : cases)
      raw.Exec(std::string("INSERT INTO prefs(key, type, value) VALUES('") + c.key + "', " + c.type + ", " + c.value +
               ")");
  }
  SqlitePrefStore store(file);
  ASSERT_TRUE(store.IsPersistent());
  LogCapture log;
  for (int frame = 0; frame < 2; ++frame) {
    for (auto& c : cases) {
      EXPECT_FALSE(store.HasKey(c.key)) << c.key;
      EXPECT_EQ(store.GetInt(c.key, -9), -9) << c.key;
      EXPECT_EQ(store.GetFloat(c.key, -9.f), -9.f) << c.key;
      EXPECT_EQ(store.GetString(c.key, "d"), "d") << c.key;
    }
    auto all = store.All();
    // Only "good" is listed, so All leaves out the same rows that the single reads treat as
    // missing.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].first, "good");
  }
  // Each bad key is looked up eight times, four calls in each of two frames, but may warn only
  // once: eight warnings for eight rows.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), int(std::size(cases)));
  for (auto& c : cases) EXPECT_EQ(log.Count(c.key), 1) << c.key;
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);

  // Writing over a foreign row replaces it with a good one.
  store.SetInt("tag_unknown", 5);
  EXPECT_EQ(store.GetInt("tag_unknown", 0), 5);
}

TEST_F(SqlitePrefStoreTest, AFloatBeyondFloatRangeReadsAsNotFinite) {
  { SqlitePrefStore(file).SetInt("good", 1); }
  { RawDb(file).Exec("INSERT INTO prefs VALUES('huge', 'float', 1e300), ('whole', 'float', 3)"); }
  SqlitePrefStore store(file);
  LogCapture log;
  // SQLite keeps 1e300 as a double, but the largest float is about 3.4e38. The value cannot be
  // held as a finite float, so the default comes back.
  EXPECT_EQ(store.GetFloat("huge", 1.f), 1.f);
  EXPECT_TRUE(log.Contains("'huge' is not a finite number"));
  EXPECT_EQ(store.GetFloat("whole", 0.f), 3.f);  // a whole number written by hand still reads as a float
}

// A save made by the store with enough rows to span many pages.
void WriteSave(const std::filesystem::path& file) {
  // The 400 strings alone take 48,000 bytes, more than eleven pages of 4096, which leaves room for
  // the damage done further down. There is no Commit: closing the store saves the rows, and SQLite
  // folds its write-ahead log into the main file when the last connection closes.
  SqlitePrefStore store(file);
  for (int i = 0; i < 400; ++i) store.SetString("Shelf" + std::to_string(i), std::string(120, char('a' + i % 26)));
  store.SetFloat("Currency", 777.5f);
}

void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The one file next to `file` whose name starts with "<name>.damaged-".
std::vector<std::filesystem::path> KeptAside(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> out;
  const std::string prefix = file.filename().string() + ".damaged-";
  for (auto& e : std::filesystem::directory_iterator(file.parent_path())) {
    std::string name = e.path().filename().string();
    // rfind with position 0 can only match at the start of the name. SQLite's "-wal" and "-shm"
    // side files are left out, so a save moved aside together with them still counts as one.
    if (name.rfind(prefix, 0) == 0 && name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos)
      out.push_back(e.path());
  }
  return out;
}

TEST_F(SqlitePrefStoreTest, ADamagedSaveIsKeptAsideUnderANewNameAndANewSaveStarts) {
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  // The lambdas run inside the loop, after the folder has been emptied. The second case is a valid
  // database whose prefs table has other columns, so opening it as SQLite is not enough to accept
  // it.
  const Case cases[] = {
      {"not a database", [&] { WriteBytes(file, std::string(4096, 'G')); }},
      {"another program's table",
       [&] { RawDb(file).Exec("CREATE TABLE prefs(id INTEGER PRIMARY KEY, payload BLOB)"); }},
      {"a save cut short",
       [&] {
         WriteSave(file);
         // Keeps 12,388 bytes: three whole pages and 100 bytes of a fourth.
         WriteBytes(file, ReadFile(file).substr(0, 3 * 4096 + 100));
       }},
      {"a save with a page overwritten",
       [&] {
         WriteSave(file);
         std::string bytes = ReadFile(file);
         ASSERT_GT(bytes.size(), 6u * 4096);
         // Overwrites only the third page, bytes 8192 to 12287. The file header on the first page
         // stays intact, so the damage shows only to a check that looks further in.
         for (size_t i = 2 * 4096; i < 3 * 4096; ++i) bytes[i] = char(0xA5);
         WriteBytes(file, bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left behind. Its kept file would otherwise be counted too and
    // make two where one is expected.
    std::filesystem::remove_all(dir.Path());
    std::filesystem::create_directories(dir.Path());
    c.damage();
    // Taken before the store opens the file, so the copy moved aside can be compared with it byte
    // by byte.
    const std::string damaged = ReadFile(file);
    LogCapture log;
    {
      SqlitePrefStore store(file);
      EXPECT_TRUE(store.IsPersistent());
      const SaveStatus& st = store.Status();
      EXPECT_EQ(st.kind, SaveStatus::Kind::Recovered);
      EXPECT_FALSE(st.reason.empty());
      auto aside = KeptAside(file);
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(st.keptAs, aside[0].string());
      EXPECT_TRUE(ReadFile(aside[0]) == damaged) << "the damaged file changed on the way aside";
      // Nothing is carried over from the damaged file; the new save starts empty.
      EXPECT_TRUE(store.All().empty());
      store.SetInt("Currency", 10);
    }
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << log.Joined();
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0) << log.Joined();
    // The new save is a normal one from now on.
    SqlitePrefStore again(file);
    // The second opening finds a good save and moves nothing, so there is still a single file
    // aside. Currency was saved when the first store closed.
    EXPECT_EQ(again.Status().kind, SaveStatus::Kind::Fine);
    EXPECT_EQ(again.GetInt("Currency", 0), 10);
    EXPECT_EQ(KeptAside(file).size(), 1u);
  }
}

TEST_F(SqlitePrefStoreTest, AReadOnlySaveIsPlayedFromButNeverWritten) {
  WriteSave(file);
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  const std::string before = ReadFile(file);
  LogCapture log;
  {
    SqlitePrefStore store(file);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(store.Status().kind, SaveStatus::Kind::ReadOnly);
    EXPECT_EQ(store.GetFloat("Currency", 0), 777.5f);
    // The 400 shelves and Currency make 401 entries, so the whole save was read.
    EXPECT_EQ(store.All().size(), 401u);
    store.SetFloat("Currency", 1.f);  // the game plays on
    // Commit must be harmless here: the store goes on showing the new value of 1 while the file
    // keeps 777.5.
    store.Commit();
    EXPECT_EQ(store.GetFloat("Currency", 0), 1.f);
  }
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << log.Joined();
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0) << log.Joined();
  EXPECT_TRUE(ReadFile(file) == before) << "a read-only save was written";
  // A file that cannot be written is not a damaged one and must stay under its own name.
  EXPECT_TRUE(KeptAside(file).empty());
}

TEST_F(SqlitePrefStoreTest, WithNoUsableFileTheGameGoesOnInMemory) {
  struct Case {
    const char* name;
    std::function<std::filesystem::path()> make;
  };
  // Two paths that can never be opened as a file: one is itself a folder, the other needs a folder
  // where a plain file already stands.
  const Case cases[] = {
      {"folder in the file's place",
       [&] {
         std::filesystem::create_directories(dir.Path() / "isdir.db");
         return dir.Path() / "isdir.db";
       }},
      {"a file in the folder's place",
       [&] {
         std::ofstream(dir.Path() / "blocker") << "x";
         return dir.Path() / "blocker" / "prefs.db";
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = c.make();
    LogCapture log;
    {
      SqlitePrefStore store(path);
      EXPECT_FALSE(store.IsPersistent());
      EXPECT_EQ(store.Status().kind, SaveStatus::Kind::NotKept);
      EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
      EXPECT_TRUE(log.Contains("in memory"));
      store.SetInt("Currency", 10);
      store.Commit();
      EXPECT_EQ(store.GetInt("Currency", 0), 10);
      EXPECT_EQ(store.All().size(), 1u);
    }
    // Checked again after the store has closed: neither the write, the commit nor the closing may
    // add another error to the one logged on opening.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  }
}

}  // namespace
