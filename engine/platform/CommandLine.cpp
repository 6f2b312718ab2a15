/*
 * Turns argv into an AppOptions and gathers a line for each problem instead of stopping at the
 * first, so one run can report several mistakes. ParseCommandLine walks the arguments once; small
 * lambdas inside it take the value that follows an option and check it, and rules spanning several
 * options run after the walk. CheckSet settles the type of a --set entry from its key, the game's
 * own rules or the look of the value. Both rest on the strict number readers. Nothing here prints
 * or exits: the caller has to look at errors before using the rest.
 */
#include "engine/platform/CommandLine.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>

namespace eng {
namespace {

std::string Quoted(std::string_view s) {
  std::string out(1, '\'');
  out.append(s);
  out.push_back('\'');
  return out;
}

// Shortest text that reads back as the same number ("3.2", "5").
std::string Num(double v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

// Covers the full uint64_t range, which ReadWholeNumber cannot. A minus sign is no part of an
// unsigned number for from_chars, so "-1" is refused and does not wrap to a huge seed.
std::optional<uint64_t> ReadUnsigned(std::string_view text) {
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::string Article(const std::string& type) { return (type == "int" ? "an " : "a ") + type; }

// Tries int first, since "7" would also read as a float. "3000000000" is past INT_MAX and becomes
// a float, and "1e400" fits no double and stays a string.
std::string TypeOfText(std::string_view value) {
  if (ReadWholeNumber(value, INT_MIN, INT_MAX)) return "int";
  if (ReadNumber(value)) return "float";
  return "string";
}

}  // namespace

bool AppOptions::Debug(std::string_view name) const {
  return std::find(debug.begin(), debug.end(), name) != debug.end();
}

std::optional<double> ReadNumber(std::string_view text) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character it can't use, so end must be the end of the text:
  // "3.2s" fails. It also accepts "inf" and "nan", which isfinite turns away.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int64_t> ReadWholeNumber(std::string_view text, int64_t min, int64_t max) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return std::nullopt;
  return v;
}

std::optional<SetEntry> CheckSet(const std::string& keySpec, const std::string& value, const CommandLineRules& rules,
                                 std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<SetEntry> {
    if (error) *error = "--set " + keySpec + "=" + value + ": " + why;
    return std::nullopt;
  };
  std::string key = keySpec, type;
  // Splits at the last colon, so "a:b:int" is the key "a:b" with type int. A key with a colon in
  // it must therefore name its type; "a:b" alone is refused because b is no type, and so is "a:".
  if (auto colon = keySpec.rfind(':'); colon != std::string::npos) {
    key = keySpec.substr(0, colon);
    type = keySpec.substr(colon + 1);
    if (type != "int" && type != "float" && type != "string") return fail("the type must be int, float or string");
  }
  if (key.empty()) return fail("the key is empty");
  // keyType may be unset, and calling an empty std::function throws.
  std::string known = rules.keyType ? rules.keyType(key) : std::string();
  if (!known.empty() && !type.empty() && type != known)
    return fail("the game saves " + key + " as " + Article(known) + ", not as " + Article(type));
  // Why a value of the game's own key must have its type.
  const std::string saved = !known.empty() && type.empty() ? key + " is saved as " + Article(known) + ", and " : "";
  // From here type is set: the one written, else the game's, else a guess from the value. Anything
  // but int and float falls through to the string return at the end.
  if (type.empty()) type = known.empty() ? TypeOfText(value) : known;

  if (type == "int") {
    if (auto v = ReadWholeNumber(value, INT_MIN, INT_MAX)) return SetEntry{key, int(*v)};
    return fail(saved + Quoted(value) + " is not a whole number from " + std::to_string(INT_MIN) + " to " +
                std::to_string(INT_MAX));
  }
  if (type == "float") {
    auto v = ReadNumber(value);
    if (!v) return fail(saved + Quoted(value) + " is not a number");
    // Compared as doubles, before narrowing: 1e39 is a valid double but outside float's range,
    // where the conversion is undefined.
    if (std::fabs(*v) > double(FLT_MAX)) return fail(saved + Quoted(value) + " is too large for a float");
    return SetEntry{key, float(*v)};
  }
  return SetEntry{key, value};
}

AppOptions ParseCommandLine(int argc, char** argv, const CommandLineRules& rules) {
  AppOptions o;
  // Advances the loop's own i, so the value isn't read again as an option. The next argument is
  // taken even when it starts with a dash; "--seconds -1" thus reaches the range check and gets
  // its message.
  auto need = [&](int& i, const std::string& name) -> std::optional<std::string> {
    if (i + 1 >= argc) {
      o.errors.push_back(name + " needs a value");
      return std::nullopt;
    }
    return std::string(argv[++i]);
  };
  // A file or folder name: empty names nothing (and would quietly mean the default).
  auto path = [&](int& i, const std::string& name, const char* what, std::string& out) {
    if (auto v = need(i, name)) {
      if (v->empty()) o.errors.push_back(name + " needs " + what + "; an empty name is none");
      else out = *v;
    }
  };
  auto seconds = [&](int& i, const std::string& name, std::optional<double>& out) {
    if (auto v = need(i, name)) {
      auto d = ReadNumber(*v);
      if (d && *d >= 0) out = *d;
      else o.errors.push_back(name + " wants a number of seconds, 0 or more, not " + Quoted(*v));
    }
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Repeated single-value options overwrite, so the last good one wins; a refused value leaves
    // what was there before. --set and --debug add to their lists.
    if (a == "--headless") o.headless = true;
    else if (a == "--mobile") o.mobile = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--seconds") seconds(i, a, o.seconds);
    else if (a == "--at") seconds(i, a, o.screenshotAt);
    else if (a == "--seed") {
      if (auto v = need(i, a)) {
        if (auto s = ReadUnsigned(*v)) o.seed = *s;
        else o.errors.push_back("--seed wants a whole number from 0 to " + std::to_string(UINT64_MAX) + ", not " + Quoted(*v));
      }
    } else if (a == "--width" || a == "--height") {
      if (auto v = need(i, a)) {
        if (auto n = ReadWholeNumber(*v, 64, 8192)) (a == "--width" ? o.width : o.height) = int(*n);
        else o.errors.push_back(a + " wants a whole number of pixels from 64 to 8192, not " + Quoted(*v));
      }
    } else if (a == "--data-dir") path(i, a, "a folder", o.dataDir);
    else if (a == "--content-dir") path(i, a, "a folder", o.contentDir);
    else if (a == "--log") path(i, a, "a file name", o.logFile);
    else if (a == "--screenshot") path(i, a, "a file name", o.screenshot);
    else if (a == "--dump-state") path(i, a, "a file name", o.dumpState);
    else if (a == "--input") path(i, a, "a file name", o.inputFile);
    else if (a == "--set") {
      if (auto v = need(i, a)) {
        // The first equals sign divides, so a value may hold more of them: "name=a=b" stores "a=b"
        // under name.
        auto eq = v->find('=');
        std::string why;
        if (eq == std::string::npos) o.errors.push_back("--set wants KEY=VALUE, not " + Quoted(*v));
        else if (!CheckSet(v->substr(0, eq), v->substr(eq + 1), rules, &why)) o.errors.push_back(why);
        else o.sets.emplace_back(v->substr(0, eq), v->substr(eq + 1));
      }
    } else if (a == "--debug") {
      if (auto v = need(i, a)) {
        bool known = std::any_of(rules.debugSwitches.begin(), rules.debugSwitches.end(),
                                 [&](const DebugSwitch& s) { return s.name == *v; });
        if (known) {
          if (!o.Debug(*v)) o.debug.push_back(*v);
        } else {
          std::string names;
          for (auto& s : rules.debugSwitches) names += (names.empty() ? "" : ", ") + s.name;
          o.errors.push_back("--debug " + Quoted(*v) + " is not a debug switch" +
                             (names.empty() ? std::string(" (there are none)") : " (there are: " + names + ")"));
        }
      }
    } else {
      o.errors.push_back("unknown option " + Quoted(a) + " (--help lists the options)");
    }
  }
  // Options that only make sense together.
  if (!o.screenshot.empty() && o.headless) o.errors.push_back("--screenshot needs a window; leave out --headless");
  if (o.screenshotAt && o.screenshot.empty()) o.errors.push_back("--at times a --screenshot, and none is asked for");
  // Applies even without --at, because ScreenshotTime falls back to 3: --screenshot with --seconds
  // 2 is refused. The 1e-9 keeps a rounding difference from refusing equal times.
  if (!o.screenshot.empty() && o.seconds && o.ScreenshotTime() > *o.seconds + 1e-9)
    o.errors.push_back("--at " + Num(o.ScreenshotTime()) + " is past the end of the run (--seconds " +
                       Num(*o.seconds) + "): no screenshot would be taken");
  return o;
}

std::string CommandLineHelp(const CommandLineRules& rules) {
  // Written by hand: an option added to ParseCommandLine needs its line here too.
  std::string h =
      "Options:\n"
      "  --headless            no window: null renderer, fixed 60 Hz steps, as fast as possible\n"
      "  --seconds N           run N seconds of game time, then quit\n"
      "  --data-dir DIR        where the saved game lives\n"
      "  --set KEY=VALUE       store a value before start (KEY:int=, KEY:float=, KEY:string= to choose)\n"
      "  --seed N              random seed (same seed and input replay the same game)\n"
      "  --input FILE          scripted input (keys, mouse, touches, widget presses)\n"
      "  --log FILE            also write the log to FILE\n"
      "  --screenshot FILE     save a PNG of the window ...\n"
      "  --at S                ... at S seconds of game time (default 3)\n"
      "  --dump-state FILE     write the game's state as JSON on exit\n"
      "  --debug NAME          turn on a debug switch for this run (never saved)\n"
      "  --mobile              touch controls\n"
      "  --width W --height H  window size\n"
      "  --content-dir DIR     content folder\n";
  if (!rules.debugSwitches.empty()) {
    h += "Debug switches:\n";
    for (auto& s : rules.debugSwitches) {
      std::string name = "  " + s.name;
      // Pads to 24 characters, but leaves at least two spaces before the help: "  god" grows from
      // 5 characters to 24, while an indented name of 27 grows to 29.
      name.resize(std::max<size_t>(name.size() + 2, 24), ' ');
      h += name + s.help + "\n";
    }
  }
  h += "A bad option exits with status 64.\n";
  return h;
}

}  // namespace eng
