// The real binary with saves it cannot use as they are: nothing is lost, the game plays, and the
// player is told once.
#include "RunGame.h"

namespace {

// Matches on the start of the name, so whatever follows the last dash may vary from run to run.
// The iterator throws when the folder does not exist, so call this only after a run that had a
// usable save folder.
std::vector<fs::path> DamagedCopies(const fs::path& save) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(save))
    if (e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0) out.push_back(e.path());
  return out;
}

// With position 0, `rfind` tries only the start of the line, so this is a prefix test: a line that
// mentions "Warning: " further in does not count.
std::vector<std::string> Lines(const GameRun& r, const std::string& start) {
  std::vector<std::string> out;
  for (auto& l : r.ErrLines())
    if (l.rfind(start, 0) == 0) out.push_back(l);
  return out;
}

// Members are initialised in the order they are declared, and `save` and `dump` are built from
// `scratch`, so `scratch` has to stay first. The save path is only named here; each test decides
// what, if anything, lies there before the first run.
class SaveFileTest : public ::testing::Test {
 protected:
  ScratchDir scratch;
  fs::path save = scratch.Path() / "save";
  fs::path dump = scratch.Path() / "dump.json";
  // Runs within a test share one save folder, which is how a later run meets what an earlier one
  // left. They share the dump path too, so read the dump before calling this again.
  GameRun Play(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--headless", "--seconds", "3", "--data-dir", save.string(), "--dump-state",
                                     dump.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunGame(args, scratch.Path());
  }
};

TEST_F(SaveFileTest, ADamagedSaveIsKeptAsideAndTheNextRunsPlayTheNewOne) {
  fs::create_directories(save);
  const std::string damaged(6000, 'Z');
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the child process opens it.
  std::ofstream(save / "prefs.db", std::ios::binary) << damaged;

  GameRun first = Play({"--set", "Currency=321"});
  ASSERT_EQ(first.status, 0) << first.err;
  auto copies = DamagedCopies(save);
  ASSERT_EQ(copies.size(), 1u);
  // Compared inside EXPECT_TRUE rather than with EXPECT_EQ, so a failure does not print 6000 bytes
  // twice.
  EXPECT_TRUE(ReadText(copies[0]) == damaged) << "the damaged save changed";
  auto warnings = Lines(first, "Warning: ");
  ASSERT_EQ(warnings.size(), 1u) << first.err;
  EXPECT_NE(warnings[0].find(copies[0].string()), std::string::npos) << warnings[0];
  EXPECT_EQ(Lines(first, "Error: ").size(), 0u) << first.err;
  eng::Json d = ReadJsonFile(dump);
  EXPECT_EQ(d["save"]["status"], "recovered");
  EXPECT_EQ(d["save"]["keptAs"], copies[0].string());
  ASSERT_TRUE(d["saveNotice"].is_string()) << d.dump();
  EXPECT_NE(d["saveNotice"].get<std::string>().find(copies[0].filename().string()), std::string::npos);
  EXPECT_EQ(d["gameState"], "Gameplay");

  // The new save keeps what the first run did, and there is nothing more to tell.
  GameRun second = Play();
  // No `--set` is passed this time, so the 321 checked below can only have come from the save of
  // the first run.
  ASSERT_EQ(second.status, 0) << second.err;
  d = ReadJsonFile(dump);
  EXPECT_EQ(d["save"]["status"], "fine");
  EXPECT_TRUE(d["saveNotice"].is_null());
  EXPECT_FLOAT_EQ(d["prefs"]["Currency"].get<float>(), 321.f);
  EXPECT_EQ(Lines(second, "Warning: ").size(), 0u) << second.err;
  // Still the one copy from the first run: a healthy save must not be set aside again.
  EXPECT_EQ(DamagedCopies(save).size(), 1u);
}

TEST_F(SaveFileTest, AReadOnlySaveIsPlayedFromAndLeftAsItWas) {
  GameRun made = Play({"--set", "Currency=777"});
  ASSERT_EQ(made.status, 0) << made.err;
  // Only the file loses its write permission. The folder stays writable, so files could still
  // appear beside the save, which is why the entries are counted as well.
  fs::permissions(save / "prefs.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = ReadText(save / "prefs.db");
  auto filesBefore = std::distance(fs::directory_iterator(save), fs::directory_iterator());

  GameRun ro = Play({"--set", "EnergyCurrency=5"});
  ASSERT_EQ(ro.status, 0) << ro.err;
  eng::Json d = ReadJsonFile(dump);
  EXPECT_EQ(d["save"]["status"], "read-only");
  EXPECT_FLOAT_EQ(d["prefs"]["Currency"].get<float>(), 777.f) << "the saved values were not read";
  EXPECT_EQ(d["prefs"]["EnergyCurrency"], 5) << "the game does not play on";
  ASSERT_TRUE(d["saveNotice"].is_string());
  EXPECT_NE(d["saveNotice"].get<std::string>().find("will not be kept"), std::string::npos);
  EXPECT_EQ(Lines(ro, "Warning: ").size(), 1u) << ro.err;
  EXPECT_EQ(Lines(ro, "Error: ").size(), 0u) << ro.err;
  EXPECT_TRUE(ReadText(save / "prefs.db") == before) << "a read-only save was written";
  EXPECT_EQ(std::distance(fs::directory_iterator(save), fs::directory_iterator()), filesBefore)
      << "files were made next to a read-only save";

  // The 5 lived only in the memory of the run before. With no `--set` now, finding the key at all
  // would mean it had been stored somewhere.
  GameRun again = Play();
  ASSERT_EQ(again.status, 0);
  EXPECT_FALSE(ReadJsonFile(dump)["prefs"].contains("EnergyCurrency"));
}

TEST_F(SaveFileTest, WhereNoSaveCanBeMadeTheGamePlaysAndSaysSo) {
  // A plain file occupies the folder's path, so no folder can be created there. Its text is
  // compared at the end to show that it was not replaced.
  std::ofstream(save) << "a file where the save folder should be";
  GameRun r = Play({"--set", "Currency=12"});
  ASSERT_EQ(r.status, 0) << r.err;
  eng::Json d = ReadJsonFile(dump);
  EXPECT_EQ(d["save"]["status"], "not-kept");
  EXPECT_EQ(d["gameState"], "Gameplay");
  EXPECT_FLOAT_EQ(d["prefs"]["Currency"].get<float>(), 12.f);
  ASSERT_TRUE(d["saveNotice"].is_string());
  EXPECT_NE(d["saveNotice"].get<std::string>().find("cannot be saved"), std::string::npos);
  EXPECT_EQ(Lines(r, "Error: ").size(), 1u) << r.err;
  EXPECT_EQ(ReadText(save), "a file where the save folder should be");
}

// The notice goes when the player presses OK, the way a player does.
TEST_F(SaveFileTest, TheNoticeGoesWithItsOkButton) {
  fs::create_directories(save);
  std::ofstream(save / "prefs.db") << "not a save";
  std::ofstream(scratch.Path() / "ok.txt") << "0.5 press UIManager/GamePlay/NoticeCanvas/SaveNotice/OkButton\n";
  GameRun r = Play({"--input", (scratch.Path() / "ok.txt").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  eng::Json d = ReadJsonFile(dump);
  // The status still tells what happened to the save after the notice has been dismissed; the dump
  // reports the two separately.
  EXPECT_EQ(d["save"]["status"], "recovered");
  EXPECT_TRUE(d["saveNotice"].is_null()) << d.dump();
  EXPECT_EQ(r.err.find("UI: press"), std::string::npos) << r.err;
}

}  // namespace
