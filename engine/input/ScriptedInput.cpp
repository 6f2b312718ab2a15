/*
 * Turns a text script of timed lines into input, frame by frame. LoadText() parses lines such as
 * "1.5 key hold W 2" into actions_, in non-decreasing time order, and Apply() walks that list with
 * next_, handing due actions to Start(), which calls InputState. Holds, clicks and drags also
 * enter ongoing_, and Continue() finishes them in later Apply() calls. While the game is not
 * ready, new actions wait but ongoing ones still advance. Apply() counts frames itself, so it is
 * called once per frame, between InputState's BeginFrame() and FinishEvents().
 */
#include "engine/input/ScriptedInput.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace eng::input {
namespace {

constexpr double kTimeSlack = 1e-6;  // frame times summed in floating point land a hair early

// Independent of the locale, and accepts negative char values, which std::isspace() does not.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Splits off the first word; `rest` keeps what follows, leading spaces removed.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  size_t end = 0;
  while (end < rest.size() && !IsSpace(rest[end])) ++end;
  std::string_view word = rest.substr(0, end);
  rest = Trim(rest.substr(end));
  return word;
}

// The views point into the script text, so they are valid only as long as it is; whatever an
// Action keeps is copied into a std::string.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  while (!(s = Trim(s)).empty()) out.push_back(NextWord(s));
  return out;
}

// A comment starts at a '#' at the beginning or after a space.
std::string_view StripComment(std::string_view s) {
  // A '#' inside a word stays: "Menu/Slot#2 # open" is cut before the second one.
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '#' && (i == 0 || IsSpace(s[i - 1]))) return s.substr(0, i);
  return s;
}

// The whole word must be a finite number: "1.5s" fails because parsing stops at the 's'. NaN has
// to be refused here, since it would pass the later "less than" checks on time and order. On
// failure *out is left alone.
bool ParseDouble(std::string_view s, double* out) {
  // std::from_chars() does not accept a leading plus sign.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || s.empty() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool ParseInt(std::string_view s, int64_t* out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // ec also reports a value too large for int64_t; a fraction such as "1.0" fails because parsing
  // stops at the dot.
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return false;
  *out = v;
  return true;
}

std::string Fmt(double v) {
  std::ostringstream o;
  // Default stream formatting gives six significant digits without trailing zeros, so 0.5 prints
  // as "0.5". Used for messages, not for values that are read back.
  o << v;
  return o.str();
}

// The parse of one line's arguments; `problem` is set on the first thing wrong.
struct Args {
  std::vector<std::string_view> words;
  std::string problem;

  // Checks the word count before the accessors below run, because they index words without a
  // bounds check. Callers join the calls with &&, so the first failure stops the chain and its
  // message is the one reported.
  bool Count(size_t n, const char* usage) {
    if (words.size() == n) return true;
    problem = std::string("expected \"") + usage + "\"";
    return false;
  }
  bool Number(size_t i, double* out) {
    if (ParseDouble(words[i], out)) return true;
    problem = "bad number \"" + std::string(words[i]) + "\"";
    return false;
  }
  bool Float(size_t i, float* out) {
    double d = 0;
    if (!Number(i, &d)) return false;
    *out = static_cast<float>(d);
    return true;
  }
  bool Point(size_t i, Vec2* out) { return Float(i, &out->x) && Float(i + 1, &out->y); }
  bool Duration(size_t i, double* out) {
    if (!Number(i, out)) return false;
    // Zero is allowed: such an action ends on the next Apply() call.
    if (*out >= 0) return true;
    problem = "duration " + std::string(words[i]) + " is negative";
    return false;
  }
  bool Id(size_t i, int64_t* out) {
    if (ParseInt(words[i], out)) return true;
    problem = "bad finger id \"" + std::string(words[i]) + "\"";
    return false;
  }
  bool KeyAt(size_t i, Key* out) {
    *out = KeyFromName(words[i]);
    if (*out != Key::Unknown) return true;
    problem = "unknown key \"" + std::string(words[i]) + "\"";
    return false;
  }
  bool ButtonAt(size_t i, MouseButton* out) {
    if (MouseButtonFromName(words[i], out)) return true;
    problem = "unknown mouse button \"" + std::string(words[i]) + "\" (left, right, middle)";
    return false;
  }
};

}  // namespace

bool ScriptedInput::LoadFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A failed open still drops the script loaded before, so old actions cannot go on playing.
    Reset();
    std::string msg = "cannot open input script \"" + path + "\"";
    Log::Error(msg);
    if (error) *error = msg;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return LoadText(text.str(), error, path);
}

// A bad line is logged and skipped while the good ones are kept, so actions may be loaded even
// when this returns false. *error receives the messages joined by newlines, or becomes empty on
// success.
bool ScriptedInput::LoadText(std::string_view text, std::string* error, std::string_view sourceName) {
  Reset();
  source_ = std::string(sourceName);
  std::string errors;
  double lastTime = 0;
  int lineNo = 0;

  size_t pos = 0;
  // With <=, the text after the last newline counts as a line too. For "a\nb" pos goes 0, 2, 4 and
  // the loop ends as 4 exceeds the size 3.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;

    std::string_view rest = Trim(line);
    if (rest.empty() || rest.front() == '#') continue;

    auto report = [&](const std::string& problem) {
      std::string msg = source_ + ":" + std::to_string(lineNo) + ": " + problem;
      Log::Error(msg);
      if (!errors.empty()) errors += '\n';
      errors += msg;
    };

    Action a;
    a.line = lineNo;
    std::string_view timeWord = NextWord(rest);
    if (!ParseDouble(timeWord, &a.time) || a.time < 0) {
      report("bad time \"" + std::string(timeWord) + "\"");
      continue;
    }
    // DueBy() and Apply() stop at the first action that is not yet due, so times may not go
    // backwards. Equal times are fine and run in file order.
    if (a.time < lastTime) {
      report("time " + Fmt(a.time) + " is earlier than the line before (" + Fmt(lastTime) + ")");
      continue;
    }
    std::string_view command = NextWord(rest);

    Args args;
    bool ok = true;
    if (command == "text") {
      // The rest of the line as typed (inner spaces and '#' included).
      a.kind = Kind::Text;
      // NextWord() has trimmed rest, so spaces at either end are not typed.
      a.text = std::string(rest);
      if (a.text.empty()) {
        ok = false;
        args.problem = "expected \"text <characters>\"";
      }
    } else {
      // Widget paths and file names take the whole remainder, so they may contain spaces; a
      // trailing comment is removed first.
      rest = Trim(StripComment(rest));
      if (command == "press") {
        a.kind = Kind::Press;
        a.text = std::string(rest);
        if (a.text.empty()) {
          ok = false;
          args.problem = "expected \"press <widget path>\"";
        }
      } else if (command == "shot") {
        a.kind = Kind::Shot;
        a.text = std::string(rest);
        if (a.text.empty()) {
          ok = false;
          args.problem = "expected \"shot <file name>\"";
        }
      } else {
        args.words = Words(rest);
        auto& w = args.words;
        // Gives an empty word past the end, so a line without a verb lands in the usage message
        // instead of reading out of range.
        auto sub = [&](size_t i) { return i < w.size() ? w[i] : std::string_view(); };
        if (command == "key") {
          std::string_view verb = sub(0);
          if (verb == "down" || verb == "up" || verb == "tap") {
            // A tap is a KeyHold with no duration given on the line; its release comes from
            // Continue(), as for a hold.
            a.kind = verb == "down" ? Kind::KeyDown : verb == "up" ? Kind::KeyUp : Kind::KeyHold;
            ok = args.Count(2, "key down|up|tap <key>") && args.KeyAt(1, &a.key);
          } else if (verb == "hold") {
            a.kind = Kind::KeyHold;
            ok = args.Count(3, "key hold <key> <seconds>") && args.KeyAt(1, &a.key) && args.Duration(2, &a.duration);
          } else {
            ok = false;
            args.problem = "expected \"key down|up|tap|hold ...\"";
          }
        } else if (command == "mouse") {
          std::string_view verb = sub(0);
          if (verb == "move" || verb == "pos") {
            a.kind = verb == "move" ? Kind::MouseMove : Kind::MousePos;
            ok = args.Count(3, verb == "move" ? "mouse move <dx> <dy>" : "mouse pos <x> <y>") && args.Point(1, &a.a);
          } else if (verb == "down" || verb == "up") {
            a.kind = verb == "down" ? Kind::MouseDown : Kind::MouseUp;
            ok = args.Count(2, "mouse down|up <button>") && args.ButtonAt(1, &a.button);
          } else if (verb == "click") {
            a.kind = Kind::MouseClick;
            ok = args.Count(4, "mouse click <button> <x> <y>") && args.ButtonAt(1, &a.button) && args.Point(2, &a.a);
          } else {
            ok = false;
            args.problem = "expected \"mouse move|pos|down|up|click ...\"";
          }
        } else if (command == "wheel") {
          a.kind = Kind::Wheel;
          ok = args.Count(1, "wheel <amount>") && args.Float(0, &a.amount);
        } else if (command == "touch") {
          std::string_view verb = sub(0);
          if (verb == "down" || verb == "move") {
            a.kind = verb == "down" ? Kind::TouchDown : Kind::TouchMove;
            ok = args.Count(4, verb == "down" ? "touch down <id> <x> <y>" : "touch move <id> <x> <y>") &&
                 args.Id(1, &a.id) && args.Point(2, &a.a);
          } else if (verb == "up") {
            a.kind = Kind::TouchUp;
            // The position is optional, so two or four words are valid. Three leave hasPos false
            // and fail in Count().
            a.hasPos = w.size() == 4;
            ok = (w.size() == 2 || args.Count(4, "touch up <id> [<x> <y>]")) && args.Id(1, &a.id) &&
                 (!a.hasPos || args.Point(2, &a.a));
          } else if (verb == "drag") {
            a.kind = Kind::TouchDrag;
            // Word 0 is the verb, 1 the id, 2-3 the start, 4-5 the end and 6 the duration.
            ok = args.Count(7, "touch drag <id> <x0> <y0> <x1> <y1> <seconds>") && args.Id(1, &a.id) &&
                 args.Point(2, &a.a) && args.Point(4, &a.b) && args.Duration(6, &a.duration);
          } else {
            ok = false;
            args.problem = "expected \"touch down|move|up|drag ...\"";
          }
        } else if (command == "quit") {
          a.kind = Kind::Quit;
          ok = args.Count(0, "quit");
        } else {
          ok = false;
          args.problem = command.empty() ? "missing command after the time"
                                         : "unknown command \"" + std::string(command) + "\"";
        }
      }
    }
    if (!ok) {
      report(args.problem);
      continue;
    }
    // Rejected lines do not move lastTime: after a bad line at 9 s, a line at 3 s is still
    // accepted if the last good one was at 2 s.
    lastTime = a.time;
    actions_.push_back(std::move(a));
  }

  if (error) *error = errors;
  return errors.empty();
}

void ScriptedInput::Reset() {
  actions_.clear();
  ongoing_.clear();
  next_ = 0;
  frame_ = 0;
  quit_ = false;
  shots_.clear();
  // -1 means no wait is in progress; script times start at 0.
  notReadyUntil_ = -1;
  reported_ = false;
}

// Counts the actions not yet started that are due by gameTime, without advancing next_. It relies
// on the time order kept by LoadText().
size_t ScriptedInput::DueBy(double gameTime) const {
  size_t n = 0;
  while (next_ + n < actions_.size() && actions_[next_ + n].time <= gameTime + kTimeSlack) ++n;
  return n;
}

void ScriptedInput::Apply(double gameTime, InputState& input, bool ready) {
  ++frame_;
  size_t keep = 0;
  // Ongoing actions go before new ones, so a key released now can be pressed again by a line due
  // in the same frame. Finished entries are dropped by sliding the rest down in order: if the
  // second of three ends, the third moves to index 1 and the list shrinks to two.
  for (size_t i = 0; i < ongoing_.size(); ++i) {
    if (ongoing_[i].startFrame < frame_ && Continue(ongoing_[i], gameTime, input)) continue;
    if (keep != i) ongoing_[keep] = std::move(ongoing_[i]);
    ++keep;
  }
  ongoing_.resize(keep);

  if (!ready) {
    // Remembers the latest time at which lines were held back; next_ stays where it is, so they
    // remain pending.
    notReadyUntil_ = gameTime;
    return;
  }
  // The lines that fell due while the game was not ready start now, as if this were their time.
  if (size_t waited = notReadyUntil_ >= 0 ? DueBy(notReadyUntil_) : 0) {
    const Action& first = actions_[next_];
    const Action& last = actions_[next_ + waited - 1];
    std::string which = waited == 1 ? "line " + std::to_string(first.line)
                                    : "lines " + std::to_string(first.line) + "-" + std::to_string(last.line);
    Log::Info(source_ + ": " + which + " (due from " + Fmt(first.time) +
              " s) waited for the game to be ready and start at " + Fmt(gameTime) + " s");
    // These get gameTime as their start, so durations count from now: a 1 s hold written for 1.0 s
    // and started at 5.0 s ends at 6.0 s. With its written time it would already be over and be
    // released on the next call.
    for (size_t i = 0; i < waited; ++i) Start(actions_[next_++], gameTime, input);
  }
  // Ends the wait, so the message above is logged once and ReportUnapplied() stays quiet.
  notReadyUntil_ = -1;
  while (next_ < actions_.size() && actions_[next_].time <= gameTime + kTimeSlack) {
    const Action& a = actions_[next_++];
    // The written time is passed, not gameTime, so frame delay does not lengthen a hold: 0.5 s
    // from 1.0 s ends at the first frame to reach 1.5 s, even if it began at 1.01 s.
    Start(a, a.time, input);
  }
}

// Warns at most once per loaded script, and only if the latest Apply() call found the game not
// ready with lines already due.
void ScriptedInput::ReportUnapplied() {
  if (reported_ || notReadyUntil_ < 0) return;
  size_t due = DueBy(notReadyUntil_);
  if (!due) return;
  reported_ = true;
  const Action& first = actions_[next_];
  Log::Warning(source_ + ": " + std::to_string(due) + (due == 1 ? " line" : " lines") + " from line " +
               std::to_string(first.line) + " (" + Fmt(first.time) +
               " s) never applied: the game was not ready for input before the run ended");
}

void ScriptedInput::Start(const Action& a, double startTime, InputState& input) {
  // Stores a copy of the action with its start, for Continue() to finish from the next Apply()
  // call on.
  auto lasting = [&] { ongoing_.push_back(Ongoing{a, frame_, startTime}); };
  auto warnNoFinger = [&] {
    Log::Warning(source_ + ":" + std::to_string(a.line) + ": finger " + std::to_string(a.id) + " is not down");
  };
  switch (a.kind) {
    case Kind::KeyDown: input.OnKey(a.key, true); break;
    case Kind::KeyUp: input.OnKey(a.key, false); break;
    case Kind::KeyHold:
      input.OnKey(a.key, true);
      lasting();
      break;
    case Kind::MouseMove: {
      Vec2 maxPos(static_cast<float>(input.ScreenWidth() - 1), static_cast<float>(input.ScreenHeight() - 1));
      // The position stops at the screen edge but the full delta is passed on: at x 1270 of 1280,
      // a move by 50 gives position 1279 and delta 50, so mouse look keeps turning.
      Vec2 pos = glm::clamp(input.MousePosition() + a.a, Vec2(0, 0), maxPos);
      input.OnMouseMove(pos, a.a);
      break;
    }
    case Kind::MousePos: input.OnMouseMove(a.a, a.a - input.MousePosition()); break;
    case Kind::MouseDown: input.OnMouseButton(a.button, true, input.MousePosition()); break;
    case Kind::MouseUp: input.OnMouseButton(a.button, false, input.MousePosition()); break;
    case Kind::MouseClick:
      // The cursor arrives before the button goes down, and no move is sent if it is already
      // there. The release waits for the next call, so the button is held across a frame boundary.
      if (a.a != input.MousePosition()) input.OnMouseMove(a.a, a.a - input.MousePosition());
      input.OnMouseButton(a.button, true, a.a);
      lasting();
      break;
    case Kind::Wheel: input.OnWheel(a.amount); break;
    case Kind::TouchDown: input.OnFingerDown(a.id, a.a); break;
    case Kind::TouchMove:
      // The move is passed on even after the warning.
      if (!input.FindFinger(a.id)) warnNoFinger();
      input.OnFingerMove(a.id, a.a);
      break;
    case Kind::TouchUp: {
      const Finger* f = input.FindFinger(a.id);
      if (!f) {
        warnNoFinger();
        break;
      }
      // Without a position on the line, the finger lifts where it last was. OnFingerUp() takes it
      // by value, so it is copied before the finger changes.
      input.OnFingerUp(a.id, a.hasPos ? a.a : f->position);
      break;
    }
    case Kind::TouchDrag:
      input.OnFingerDown(a.id, a.a);
      lasting();
      break;
    case Kind::Press: input.QueueWidgetPress(a.text); break;
    case Kind::Text: input.OnText(a.text); break;
    case Kind::Shot: shots_.push_back(a.text); break;
    case Kind::Quit:
      // Other lines due in the same Apply() call still start after this one.
      quit_ = true;
      input.RequestQuit();
      break;
  }
}

// Advances one ongoing action and returns true once it has finished, which makes Apply() drop it.
bool ScriptedInput::Continue(const Ongoing& o, double gameTime, InputState& input) {
  const Action& a = o.action;
  bool done = gameTime + kTimeSlack >= o.startTime + a.duration;
  switch (a.kind) {
    case Kind::KeyHold:
      if (done) input.OnKey(a.key, false);
      return done;
    case Kind::MouseClick:
      // A click lasts one call whatever the time, and releases at the cursor's present position,
      // which may have moved since the press.
      input.OnMouseButton(a.button, false, input.MousePosition());
      return true;
    case Kind::TouchDrag: {
      if (!input.FindFinger(a.id)) return true;  // ended by something else (focus lost)
      float t = a.duration > 0 ? static_cast<float>((gameTime - o.startTime) / a.duration) : 1.f;
      // Linear path: from x 100 to 300 over 2 s, 0.5 s in gives 150. The last step uses the end
      // point itself, so the drag finishes exactly there even when a frame overshoots.
      Vec2 pos = done ? a.b : a.a + (a.b - a.a) * math::Clamp01(t);
      if (done) input.OnFingerUp(a.id, pos);
      else input.OnFingerMove(a.id, pos);
      return done;
    }
    // Start() puts just the three kinds above into ongoing_; anything else would be dropped at
    // once.
    default: return true;
  }
}

}  // namespace eng::input
