#pragma once
// The command line every run understands, and the checks of its values.
//
// Every value is checked before the run starts; a bad one is a usage error: one line naming the
// option and what is wrong, and the process exits with kUsageExit. Numbers out of their range
// are refused, never wrapped or clamped. Checks that need the files (the input script, the log
// file) run when the session starts, with the same kind of line and the same status.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/PrefStore.h"

namespace eng {

// The exit status of a run refused for its command line (BSD's EX_USAGE).
inline constexpr int kUsageExit = 64;

// A per-run debug switch the game offers (`--debug NAME`). Switches are never saved.
struct DebugSwitch {
  std::string name;
  std::string help;
};

// What the parser needs to know about the game.
struct CommandLineRules {
  // Type of a stored key the game knows ("float", "int", "string"), empty if unknown.
  std::function<std::string(const std::string& key)> keyType;
  std::vector<DebugSwitch> debugSwitches;
};

struct AppOptions {
  bool headless = false;
  std::optional<double> seconds;  // game seconds to run, then quit
  std::string dataDir;            // preference store folder (empty: the default one)
  std::string contentDir;         // empty: the built-in content folder
  std::vector<std::pair<std::string, std::string>> sets;  // --set KEY[:TYPE]=VALUE, as written
  uint64_t seed = 12345;
  std::string logFile;
  std::string screenshot;
  std::optional<double> screenshotAt;  // --at; 3 s when not given
  std::string dumpState;
  std::string inputFile;
  std::vector<std::string> debug;  // --debug NAME
  bool mobile = false;
  int width = 1280, height = 720;
  bool help = false;
  std::vector<std::string> errors;  // one line each, ready to print

  bool Debug(std::string_view name) const;
  double ScreenshotTime() const { return screenshotAt.value_or(3.0); }
};

// Parses and checks argv. Every problem becomes one line in `errors`.
AppOptions ParseCommandLine(int argc, char** argv, const CommandLineRules& rules = {});
std::string CommandLineHelp(const CommandLineRules& rules = {});

// One `--set` entry checked against its type: `KEY:int`, `KEY:float` or `KEY:string` name the
// type; a bare KEY takes the type the game gives it, else the value's look (a whole number is an
// int, a number a float, anything else a string). On failure returns nothing and says why in
// *error (one line, naming the entry).
struct SetEntry {
  std::string key;
  data::Value value;
};
std::optional<SetEntry> CheckSet(const std::string& keySpec, const std::string& value,
                                 const CommandLineRules& rules, std::string* error);

// Strict number readers: the whole text, no spaces, finite, in range.
std::optional<double> ReadNumber(std::string_view text);
std::optional<int64_t> ReadWholeNumber(std::string_view text, int64_t min, int64_t max);

}  // namespace eng
