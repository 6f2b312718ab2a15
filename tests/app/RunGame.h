#pragma once
// Runs the real game binary as a child process and collects what it printed and how it ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace fs = std::filesystem;

struct GameRun {
  int status = -1;     // the exit status, or -1 when it did not exit by itself
  int signal = 0;      // the signal that ended it, if one did
  std::string out, err;
  // The lines of stderr that are not empty.
  std::vector<std::string> ErrLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string l; std::getline(in, l);)
      if (!l.empty()) lines.push_back(l);
    return lines;
  }
};

inline std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline eng::Json ReadJsonFile(const fs::path& p) {
  std::ifstream in(p);
  return eng::Json::parse(in, nullptr, false);
}

// A scratch folder per test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    path_ = fs::temp_directory_path() /
            ("app_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    // Undo read-only marks a test left, so everything can go; links are left alone, so what they
    // point at (the project's own content) keeps its modes.
    for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::recursive_directory_iterator(); ++it)
      if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Runs the game with `args` (without the program name). The child gets no input, its own
// stdout and stderr files, and an alarm so a run that hangs ends with SIGALRM instead of hanging
// the test.
inline GameRun RunGame(const std::vector<std::string>& args, const fs::path& scratch, unsigned alarmSeconds = 120) {
  GameRun r;
  const fs::path outFile = scratch / "stdout.txt", errFile = scratch / "stderr.txt";
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(FLUSHMART_BINARY));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::alarm(alarmSeconds);
    ::execv(FLUSHMART_BINARY, argv.data());
    ::_exit(127);
  }
  EXPECT_GT(pid, 0);
  int st = 0;
  EXPECT_EQ(::waitpid(pid, &st, 0), pid);
  if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
  r.out = ReadText(outFile);
  r.err = ReadText(errFile);
  return r;
}
