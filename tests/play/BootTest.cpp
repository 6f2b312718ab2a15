#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "PlayFixture.h"
#include "engine/core/World.h"
#include "engine/data/PrefStore.h"
#include "engine/data/SqlitePrefStore.h"
#include "engine/platform/SceneManager.h"
#include "game/core/BootManager.h"
#include "game/core/DataManager.h"
#include "game/core/LevelController.h"
#include "game/services/AppManager.h"

namespace {

TEST_F(PlayFixture, BootReachesGameplayAndTheDumpSaysSo) {
  auto o = Options();
  o.dumpState = (dataDir / "dump.json").string();
  Boot(o);
  auto& log = this->log();
  ASSERT_GE(FramesUntilGameplay(), 0);
  EXPECT_TRUE(log.Contains("Game State is : Ready"));
  EXPECT_TRUE(log.Contains("Game State is : Gameplay"));
  EXPECT_EQ(Finish(), 0);
  auto dump = ReadJson(dataDir / "dump.json");
  ASSERT_TRUE(dump.is_object());
  EXPECT_EQ(dump["gameState"], "Gameplay");
  EXPECT_GT(dump["frames"].get<int>(), 0);
  EXPECT_TRUE(dump["prefs"].is_object());
  EXPECT_GT(dump["objects"]["LevelController"].get<int>(), 0);
}

TEST_F(PlayFixture, ANormalStartLogsNoErrorAndNoWarning) {
  Boot(Options());
  auto& log = this->log();
  ASSERT_GE(FramesUntilGameplay(), 0);
  session->RunSeconds(1);
  EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 0) << log.Joined();
  EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 0) << log.Joined();
  EXPECT_NE(game::LevelController::Current(), nullptr);
}

TEST_F(PlayFixture, TheBootStageWaitsForTheAppLayer) {
  Boot(Options());
  // Hold the app layer back for a while (it starts only once enabled): the bar fills but the
  // stage must not switch.
  auto* app = world().FindObjectOfType<game::AppManager>();
  ASSERT_NE(app, nullptr);
  app->SetEnabled(false);
  for (int i = 0; i < 240; ++i) {
    session->Frame();
    ASSERT_FALSE(game::GameManager::HasInstance()) << "switched at frame " << i;
  }
  EXPECT_FALSE(game::BootManager::AppReady());
  app->SetEnabled(true);
  EXPECT_GE(FramesUntilGameplay(), 0);
}

TEST_F(PlayFixture, ValuesSetOnTheCommandLineStayForTheNextRun) {
  auto o = Options();
  o.sets = {{"Currency", "1234.5"}};
  Boot(o);
  ASSERT_GE(FramesUntilGameplay(), 0);
  EXPECT_EQ(Finish(), 0);

  auto o2 = Options();
  o2.dumpState = (dataDir / "dump2.json").string();
  Boot(o2);
  ASSERT_GE(FramesUntilGameplay(), 0);
  EXPECT_FLOAT_EQ(game::DataManager::Currency(), 1234.5f);
  EXPECT_EQ(Finish(), 0);
  auto dump = ReadJson(dataDir / "dump2.json");
  EXPECT_FLOAT_EQ(dump["prefs"]["Currency"].get<float>(), 1234.5f);
}

// A child plays purchases (money down, bought count up, in one frame each) and is killed at an
// arbitrary moment; whatever frame it reached, the two values must still agree. The child says
// when it has committed a chosen number of frames, and is killed right then, at some point of
// the frame it is in; each round goes on from the save the last one left, so the purchases
// must keep adding up.
TEST_F(PlayFixture, AKilledRunLeavesMoneyAndPurchasesInStep) {
  const float start = 5000;
  std::mt19937 pick(4711);
  int lastBought = 0;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int frames = std::uniform_int_distribution<int>(1, 120)(pick);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      auto o = Options();
      if (round == 0) o.sets = {{"Currency", std::to_string(start)}};
      eng::AppSession s;
      if (!s.Start(o, game::MakeAppHooks())) ::_exit(3);
      for (int i = 1;; ++i) {
        game::DataManager::SetCurrency(game::DataManager::Currency() - 1);
        eng::data::Prefs().SetInt("TestBought", eng::data::Prefs().GetInt("TestBought", 0) + 1);
        s.Frame();  // commits the frame's writes
        if (i == frames) {
          bool told = ::write(fds[1], "x", 1) == 1;
          ::close(fds[1]);
          if (!told) ::_exit(4);
        }
      }
    }
    ::close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    char byte = 0;
    const bool ready = ::poll(&p, 1, 60000) == 1 && ::read(fds[0], &byte, 1) == 1;
    ::close(fds[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(ready) << "the child never committed its frames (status " << status << ")";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself";

    eng::data::SqlitePrefStore store((dataDir / "prefs.db").string());
    ASSERT_TRUE(store.IsPersistent());
    const int bought = store.GetInt("TestBought", 0);
    const float money = store.GetFloat("Currency", start);
    EXPECT_FLOAT_EQ(money + static_cast<float>(bought), start) << "bought " << bought;
    EXPECT_GE(bought - lastBought, frames) << "frames it said were committed are missing";
    lastBought = bought;
  }
}

}  // namespace

namespace {

// The dump's "ui" names the controls a press reaches on the real level; each path it gives is
// one an input script's "press" takes.
TEST_F(PlayFixture, TheDumpListsTheControlsAPressReaches) {
  std::ofstream(dataDir / "prefs.db") << "not a saved game";  // so the save notice shows its OK button
  Boot(Options());
  auto& log = this->log();
  ASSERT_GE(FramesUntilGameplay(), 0);
  session->RunSeconds(0.5);
  eng::Json ui = eng::App::DumpState(game::MakeAppHooks())["ui"];
  ASSERT_TRUE(ui.is_array());
  ASSERT_EQ(ui.size(), 1u) << ui.dump();
  EXPECT_EQ(ui[0]["path"], "UIManager/GamePlay/NoticeCanvas/SaveNotice/OkButton");
  EXPECT_EQ(ui[0]["text"], "OK");
  auto r = ui[0]["rect"].get<std::vector<float>>();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_GT(r[2], 0);
  EXPECT_GT(r[3], 0);
  EXPECT_GE(r[0], 0);
  EXPECT_LE(r[0] + r[2], 1280);
  EXPECT_GE(r[1], 0);
  EXPECT_LE(r[1] + r[3], 720);

  eng::App::Input()->QueueWidgetPress(ui[0]["path"].get<std::string>());
  session->Frame();
  EXPECT_EQ(log.Count("UI: press"), 0) << log.Joined();
  eng::Json after = eng::App::DumpState(game::MakeAppHooks());
  EXPECT_TRUE(after["ui"].empty()) << after["ui"].dump();
  EXPECT_TRUE(after["saveNotice"].is_null());
}

}  // namespace
