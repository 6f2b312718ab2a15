#pragma once
// The game loop, windowed or headless, and the command line every run understands.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace eng {

class World;
namespace input {
class InputState;
}
namespace render {
class IRenderer;
}

struct AppOptions {
  bool headless = false;
  std::optional<double> seconds;  // game seconds to run, then quit
  std::string dataDir;            // preference store folder
  std::string contentDir;
  std::vector<std::pair<std::string, std::string>> sets;  // --set KEY=VALUE
  uint64_t seed = 12345;
  std::string logFile;
  std::string screenshot;
  double screenshotAt = 3.0;
  std::string dumpState;
  std::string inputFile;
  bool mobile = false;
  int width = 1280, height = 720;
  bool help = false;
  std::vector<std::string> errors;
};

// Parses argv; unknown or malformed options are collected in `errors`.
AppOptions ParseCommandLine(int argc, char** argv);
std::string CommandLineHelp();

struct AppHooks {
  std::string title = "Game";
  std::string firstScene = "Boot";
  std::string storeFileName = "prefs.db";
  std::string appFolderName = "game";
  // Type of a stored key the game knows ("float", "int", "string"), empty if unknown.
  std::function<std::string(const std::string& key)> keyType;
  // After the world and services exist, before the first scene loads.
  std::function<void(World&, const AppOptions&)> onStart;
  // When quitting begins (before every OnApplicationQuit).
  std::function<void()> onQuit;
  // Adds the game's sections to a state dump.
  std::function<void(Json&)> dump;
};

// One run of the game, frame by frame: App::Run drives it to the end, tests drive it themselves.
class AppSession {
 public:
  AppSession();
  ~AppSession();
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;
  // Opens the saved game, the window (unless headless) and the first scene.
  bool Start(const AppOptions& options, const AppHooks& hooks);
  // One frame (fixed 1/60 s when headless, scripted, timed or taking a screenshot).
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

class App {
 public:
  // Runs the game; returns the process exit code.
  static int Run(const AppOptions& options, const AppHooks& hooks);
  static input::InputState* Input();
  static render::IRenderer* Renderer();
  static const AppOptions& Options();
  // Game time, frames.
  static int64_t Frames();
  static void RequestQuit();
  // The state dump as written by --dump-state.
  static Json DumpState(const AppHooks& hooks);
};

}  // namespace eng
