// The real binary with content it cannot load: the problem is shown (on the loading screen, or
// a screen of its own when even the boot stage is missing) and the run ends with status 65 when
// headless or timed, never waiting forever on the loading bar.
#include <cstdlib>

#include "RunGame.h"

namespace {

const fs::path kContent = GAME_SOURCE_CONTENT_DIR;

// A content folder of links to the shipped one, with `broken` files replaced by the given text
// (an empty text removes the file).
fs::path ContentWith(const fs::path& where, const std::vector<std::pair<std::string, std::string>>& broken) {
  fs::create_directories(where);
  for (auto& top : fs::directory_iterator(kContent)) {
    fs::create_directories(where / top.path().filename());
    for (auto& f : fs::directory_iterator(top.path()))
      fs::create_symlink(f.path(), where / top.path().filename() / f.path().filename());
  }
  for (auto& [rel, text] : broken) {
    fs::remove(where / rel);
    if (!text.empty()) std::ofstream(where / rel) << text;
  }
  return where;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

enum class Folder { Empty, Missing, Broken };

struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> broken;  // what differs from the shipped content
  Folder folder;
  const char* problem;  // logged once, and shown
  bool onLoadingScreen;  // the boot stage is there to show it
};

const Case kCases[] = {
    {"empty folder", {}, Folder::Empty, "Content not found: levels/Boot", false},
    {"no such folder", {}, Folder::Missing, "Content not found: levels/Boot", false},
    {"no boot stage", {{"levels/Boot.json", ""}}, Folder::Broken, "Content not found: levels/Boot", false},
    {"a level that does not parse", {{"levels/Game Scene.json", "{\"objects\": ["}}, Folder::Broken,
     "Content levels/Game Scene does not parse", true},
    {"a level without objects", {{"levels/Game Scene.json", "{\"things\": []}"}}, Folder::Broken,
     "Level Game Scene has no objects", true},
    {"a template the level needs is missing", {{"templates/StreetLamp.json", ""}}, Folder::Broken,
     "Content not found: templates/StreetLamp", true},
};

TEST(ContentFailureTest, HeadlessRunsEndWith65AndSayWhatIsWrongOnce) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const fs::path& dir = scratch.Path();
    fs::path content = dir / "content";
    if (c.folder == Folder::Empty) fs::create_directories(content);
    if (c.folder == Folder::Broken) ContentWith(content, c.broken);
    // No --seconds: a run that waited on the loading bar would be ended by the alarm.
    GameRun r = RunGame({"--headless", "--content-dir", content.string(), "--data-dir", (dir / "save").string(),
                         "--dump-state", (dir / "dump.json").string()},
                        dir, 60);
    EXPECT_EQ(r.signal, 0) << "it did not end by itself";
    EXPECT_EQ(r.status, 65) << r.err;
    EXPECT_EQ(Count(r.err, c.problem), 1) << r.err;
    EXPECT_EQ(Count(r.err, "cannot be loaded"), 1) << r.err;
    eng::Json dump = ReadJsonFile(dir / "dump.json");
    ASSERT_TRUE(dump.is_object()) << r.err;
    EXPECT_EQ(dump["gameState"], "Boot");
    if (c.onLoadingScreen) {
      ASSERT_TRUE(dump["loading"]["problem"].is_string()) << dump.dump();
      EXPECT_NE(dump["loading"]["problem"].get<std::string>().find(c.problem), std::string::npos);
    }
  }
}

// In a window the problem stays on screen until the player quits (here by the screen's own Quit
// button), or until --seconds have passed; either way the status says the run failed.
TEST(ContentFailureTest, AWindowShowsTheProblemUntilQuitOrTheRunsEnd) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  struct Window {
    const Case* c;
    const char* quitButton;
  };
  const Window windows[] = {{&kCases[3], "LoadingCanvas/Panel/Problem/QuitButton"},
                            {&kCases[2], "LoadFailure/Panel/QuitButton"}};
  for (const Window& w : windows) {
    SCOPED_TRACE(w.c->name);
    ScratchDir scratch;
    const fs::path& dir = scratch.Path();
    fs::path content = ContentWith(dir / "content", w.c->broken);
    std::ofstream(dir / "quit.txt") << "2.0 press " << w.quitButton << "\n";
    const std::vector<std::string> common = {"--content-dir", content.string(), "--data-dir", (dir / "save").string(),
                                             "--dump-state", (dir / "dump.json").string()};

    std::vector<std::string> byButton = common;
    byButton.insert(byButton.end(), {"--input", (dir / "quit.txt").string()});
    GameRun pressed = RunGame(byButton, dir, 60);
    EXPECT_EQ(pressed.signal, 0) << "the Quit button did not end the run";
    EXPECT_EQ(pressed.status, 65) << pressed.err;
    eng::Json dump = ReadJsonFile(dir / "dump.json");
    ASSERT_TRUE(dump.is_object()) << pressed.err;
    EXPECT_GE(dump["gameTime"].get<double>(), 2.0) << "the window closed before the press";
    if (w.c->onLoadingScreen) {
      EXPECT_TRUE(dump["loading"]["problem"].is_string()) << dump.dump();
    }
    ASSERT_EQ(dump["ui"].size(), 1u) << dump.dump();
    EXPECT_EQ(dump["ui"][0]["path"], w.quitButton);
    EXPECT_EQ(dump["ui"][0]["text"], "Quit");

    std::vector<std::string> timed = common;
    timed.insert(timed.end(), {"--seconds", "1.5"});
    GameRun r = RunGame(timed, dir, 60);
    EXPECT_EQ(r.status, 65) << r.err;
    dump = ReadJsonFile(dir / "dump.json");
    ASSERT_TRUE(dump.is_object()) << r.err;
    EXPECT_NEAR(dump["gameTime"].get<double>(), 1.5, 0.05);
  }
}

}  // namespace
