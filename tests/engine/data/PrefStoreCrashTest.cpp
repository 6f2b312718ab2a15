// A process killed at a random moment leaves the store as it was at the end of some frame.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "PrefsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/SqlitePrefStore.h"
#include "tests/support/SessionTest.h"

using namespace eng;
using namespace eng::data;

namespace {

// The child: runs frames until killed. Each frame buys one item, writing the money and the count
// as separate writes with other work in between, then commits. Writes one byte to `ready` once
// its first frame is committed.
[[noreturn]] void RunFrames(const std::filesystem::path& file, int ready) {
  SqlitePrefStore store(file);
  if (!store.IsPersistent()) _exit(2);
  int bought = store.GetInt("Bought", 0);
  bool told = false;
  for (;;) {
    ++bought;
    store.SetInt("Currency", 1000 - 10 * bought);
    for (int i = 0; i < 8; ++i)
      store.SetString("Shelf" + std::to_string(i), "{\"products\":[" + std::to_string(bought) + "]}");
    store.SetInt("Bought", bought);
    store.Commit();
    if (!told) {
      told = write(ready, "x", 1) == 1;
      close(ready);
    }
  }
}

using PrefStoreCrashTest = SessionTest;

TEST_F(PrefStoreCrashTest, KillingTheProcessNeverSplitsAFrame) {
  TempDir dir;
  auto file = dir.Path() / "save" / "prefs.db";
  Random::Seed(7031);
  int lastBought = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      RunFrames(file, fds[1]);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    char byte = 0;
    bool started = poll(&p, 1, 5000) == 1 && read(fds[0], &byte, 1) == 1;
    close(fds[0]);
    if (started) std::this_thread::sleep_for(std::chrono::microseconds(Random::Range(0, 25000)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(started) << "the child never committed a frame (exit status " << status << ")";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    SqlitePrefStore store(file);
    ASSERT_TRUE(store.IsPersistent());
    int bought = store.GetInt("Bought", -1);
    int currency = store.GetInt("Currency", -1);
    EXPECT_EQ(currency, 1000 - 10 * bought) << "bought " << bought;
    EXPECT_EQ(store.GetString("Shelf7", ""), "{\"products\":[" + std::to_string(bought) + "]}");
    EXPECT_GT(bought, lastBought);
    lastBought = bought;
  }
}

}  // namespace
