#pragma once
// Boots the real game headless, with the shipped content and a fresh data folder per test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/platform/App.h"
#include "game/GameApp.h"
#include "game/core/GameManager.h"
#include "tests/support/SessionTest.h"

namespace fs = std::filesystem;

class PlayFixture : public SessionTest {
 protected:
  eng::AppOptions Options() const {
    eng::AppOptions o;
    o.headless = true;
    o.dataDir = dataDir.string();
    o.seed = 7;
    return o;
  }
  // Starts a session; the caller steps it.
  eng::AppSession& Boot(const eng::AppOptions& o) {
    session = &SessionTest::Boot(o, game::MakeAppHooks());
    return *session;
  }
  static bool InGameplay() {
    return game::GameManager::HasInstance() &&
           game::GameManager::Instance()->GetGameState() == game::GameState::Gameplay;
  }
  // Frames until gameplay starts (or the limit); returns the frames it took, -1 if never.
  int FramesUntilGameplay(int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (InGameplay()) return i;
      session->Frame();
    }
    return InGameplay() ? limit : -1;
  }
  // Boots to gameplay with a hook that hands each Frame()'s events to the input state after the
  // frame's input pump, as a person's input would arrive, then lets the level settle.
  // `afterBoot` runs once the session's world exists, before the level loads (a test clock).
  void BootToPlay(const eng::AppOptions& o, double settleSeconds = 0.5, std::function<void()> afterBoot = {}) {
    Boot(o);
    if (afterBoot) afterBoot();
    EXPECT_GE(FramesUntilGameplay(), 0);
    session->GetWorld().AddSystem(eng::Phase::Input, [this] {
      if (pending_) pending_(*eng::App::Input());
      pending_ = nullptr;
    }, 0);
    session->RunSeconds(settleSeconds);
  }
  void Frame(std::function<void(eng::input::InputState&)> events = {}) {
    pending_ = std::move(events);
    session->Frame();
  }
  // One frame of dt seconds instead of the app's fixed 1/60 (a faster or slower screen).
  void FrameOf(float dt, std::function<void(eng::input::InputState&)> events = {}) {
    pending_ = std::move(events);
    session->GetWorld().Step(dt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Tap(eng::input::Key k) {
    Frame([k](auto& in) { in.OnKey(k, true); });
    Frame([k](auto& in) { in.OnKey(k, false); });
  }
  int Finish() {
    session = nullptr;
    return FinishApp();
  }
  static eng::Json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return eng::Json::parse(in, nullptr, false);
  }
  const fs::path dataDir = Dir();
  eng::AppSession* session = nullptr;

 private:
  std::function<void(eng::input::InputState&)> pending_;
};
