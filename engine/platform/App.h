#pragma once
// The game loop, windowed or headless, and the command line every run understands.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/platform/CommandLine.h"

namespace eng {

class World;
namespace input {
class InputState;
}
namespace render {
class IRenderer;
}

// The exit status of a run whose content cannot be loaded (BSD's EX_DATAERR).
inline constexpr int kContentExit = 65;

struct AppHooks {
  std::string title = "Game";
  std::string firstScene = "Boot";
  std::string storeFileName = "prefs.db";
  std::string appFolderName = "game";
  // Type of a stored key the game knows ("float", "int", "string"), empty if unknown.
  std::function<std::string(const std::string& key)> keyType;
  // The per-run switches `--debug NAME` accepts.
  std::vector<DebugSwitch> debugSwitches;
  // As soon as the world exists, before anything of the run is opened (session settings such as
  // the console echo).
  std::function<void(World&)> onWorld;
  // After the world and services exist, before the first scene loads.
  std::function<void(World&, const AppOptions&)> onStart;
  // When quitting begins (before every OnApplicationQuit).
  std::function<void()> onQuit;
  // Adds the game's sections to a state dump.
  std::function<void(Json&)> dump;
  // Whether the game takes input yet (still loading: no). Scripted input lines that fall due
  // before it does wait for it. Unset: always. Once a level cannot be loaded, always (the
  // screen with the problem takes input).
  std::function<bool()> inputReady;

  CommandLineRules Rules() const { return {keyType, debugSwitches}; }
};

// One run of the game, frame by frame: App::Run drives it to the end, tests drive it themselves.
// The session makes its world first and installs into it everything the run owns (log file,
// random seed, content folder, saved game, renderer, input, systems); Finish destroys the world,
// and with it all of them.
class AppSession {
 public:
  AppSession();
  ~AppSession();
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;
  // Opens the saved game, the window (unless headless) and the first scene. False when the run
  // cannot start (the reason is logged once); ExitCode() then says how the process should end:
  // kUsageExit for an option that fails its checks here (an input script or log file that
  // cannot be read or written, a --set value of the wrong type), 2 when no window opens.
  bool Start(const AppOptions& options, const AppHooks& hooks);
  int ExitCode() const;
  // One frame (fixed 1/60 s when headless, scripted, timed or taking a screenshot). When a
  // level cannot be loaded the run will end with kContentExit: headless at once; in a window
  // the problem stays on screen (the loading screen shows it, or a screen of its own when the
  // first level failed) until the window closes or --seconds have passed.
  void Frame();
  bool QuitRequested() const;
  // Quits the game: quit callbacks, state dump, closes everything. Returns the exit code.
  int Finish();
  World& GetWorld();
  void RunSeconds(double gameSeconds);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The running world's run: its input and renderer are services of the world (an AppSession puts
// them in place; a test's world may hold an InputState of its own, or none: then nullptr).
class App {
 public:
  // Runs the game; returns the process exit code.
  static int Run(const AppOptions& options, const AppHooks& hooks);
  static input::InputState* Input();
  static render::IRenderer* Renderer();
  // The options of the run (the defaults in a world no AppSession started).
  static const AppOptions& Options();
  // Game time, frames.
  static int64_t Frames();
  static void RequestQuit();
  // The state dump as written by --dump-state.
  static Json DumpState(const AppHooks& hooks);
};

}  // namespace eng
