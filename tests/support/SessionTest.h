#pragma once
// Every test's session. The fixture makes a fresh world before the test and destroys it after:
// the world owns every service (routines, tweens, records, content folder, preference store,
// log, clock, random source, the systems), so nothing one test does reaches the next and no test
// resets anything by hand. The console is quiet; `log()` hears every line of the session.
//
// Tests that play the real game Boot an app session instead: its world becomes the test's
// world (the plain one goes first). Only those tests link the platform.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/App.h"

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() { Adopt(own_ = std::make_unique<eng::World>()); }
  ~SessionTest() override {
    log_.reset();
    app_.reset();
    own_.reset();
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }

  eng::World& world() { return *world_; }
  eng::LogCapture& log() { return *log_; }

  // Frames of the test's world.
  void Step(int frames = 1, float dt = 1.f / 60.f) {
    for (int i = 0; i < frames; ++i) world_->Step(dt);
  }

  // Ends the session and starts a fresh one (each case of a table in a session of its own).
  void NewSession() {
    log_.reset();
    app_.reset();
    own_.reset();
    Adopt(own_ = std::make_unique<eng::World>());
  }

  // A folder of this test's own (content it writes, saved games), empty at first use and removed
  // after the test.
  const std::filesystem::path& Dir() {
    if (dir_.empty()) {
      auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = std::string(info->test_suite_name()) + "_" + info->name();
      for (char& c : name)
        if (c == '/') c = '_';
      dir_ = std::filesystem::temp_directory_path() / ("flushmart_test_" + std::to_string(::getpid()) + "_" + name);
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
    }
    return dir_;
  }
  // Writes a file under Dir().
  void WriteFile(const std::string& relativePath, const std::string& text) {
    auto p = Dir() / relativePath;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }

  // Starts the game as a run would (the caller steps it); its world is the test's from now on.
  eng::AppSession& Boot(const eng::AppOptions& options, eng::AppHooks hooks) {
    log_.reset();
    app_.reset();
    own_.reset();
    auto session = std::make_shared<eng::AppSession>();
    auto outer = hooks.onWorld;
    hooks.onWorld = [this, outer](eng::World& w) {
      Adopt(&w);
      if (outer) outer(w);
    };
    app_ = session;
    const bool started = session->Start(options, hooks);
    EXPECT_TRUE(started);
    if (!started) world_ = nullptr;  // a refused run's world went at once
    return *session;
  }
  bool Booted() const { return app_ != nullptr; }
  eng::AppSession& app() { return *app_; }
  // Quits the app session (quit callbacks, dump, saved game closed) and returns its exit code.
  // The test has no world until it boots again; log() keeps what the session said.
  int FinishApp() {
    int rc = app_->Finish();
    app_.reset();
    world_ = nullptr;
    return rc;
  }

 private:
  void Adopt(eng::World* w) {
    world_ = w;
    eng::World::Scope scope(*w);
    eng::Log::SetConsole(false);
    log_ = std::make_unique<eng::LogCapture>();
  }
  void Adopt(const std::unique_ptr<eng::World>& w) { Adopt(w.get()); }

  std::unique_ptr<eng::World> own_;
  // Held without naming its destructor here, so tests that never boot need no platform.
  std::shared_ptr<eng::AppSession> app_;
  eng::World* world_ = nullptr;
  std::unique_ptr<eng::LogCapture> log_;
  std::filesystem::path dir_;
};
