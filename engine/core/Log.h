#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

// The game's log. Its sinks, console switch and file belong to the running world (a session
// service): lines go to every sink as written, to the console (unless switched off) and to the
// session's log file; tests attach a LogCapture to read them back. With no world running a line
// goes to the console only. The console (stderr) and the log file show colour markup
// ("<color=#FFEB04>...</color>", see LogMarkup.h) as terminal colour when stderr is a terminal
// (unless NO_COLOR is set), and stripped otherwise.
class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // Console echo (stderr) on or off for the running world; on by default, quiet in tests.
  static void SetConsole(bool on);
  // Also append every line of the running world to this file (empty path closes it).
  static bool SetFile(const std::string& path);
};

// Collects the running world's log lines while alive (it needs a world: one made with none stops
// the program, so a capture that would hear nothing cannot pass a test by accident).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<LogEntry>& Entries() const { return entries_; }
  bool Contains(std::string_view text) const;
  int Count(std::string_view text) const;
  int CountLevel(LogLevel level) const;
  // Every captured line, one per row (for failure messages).
  std::string Joined() const;
  void Clear() { entries_.clear(); }

 private:
  int id_;
  std::weak_ptr<void> sinks_;  // the world's sink table; gone with the world
  std::vector<LogEntry> entries_;
};

}  // namespace eng
