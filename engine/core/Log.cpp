#include "engine/core/Log.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/core/LogMarkup.h"

namespace eng {
namespace {
struct LogState {
  std::map<int, Log::Sink> sinks;
  int next = 1;
  bool console = true;
  FILE* file = nullptr;
  ~LogState() {
    if (file) std::fclose(file);
  }
};
LogState& S() {
  static LogState s;
  return s;
}
const char* Prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "Warning: ";
    case LogLevel::Error: return "Error: ";
  }
  return "";
}
}  // namespace

void Log::Info(std::string_view t) { Write(LogLevel::Info, t); }
void Log::Warning(std::string_view t) { Write(LogLevel::Warning, t); }
void Log::Error(std::string_view t) { Write(LogLevel::Error, t); }

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = S();
  LogEntry e{level, std::string(text)};
  // Sinks get the text as written; people get its colour markup as colour on a terminal, and
  // stripped everywhere else.
  if (s.console) {
    bool colour = ::isatty(STDERR_FILENO) == 1 && !std::getenv("NO_COLOR");
    std::string shown = colour ? ColorMarkupToTerminal(e.text) : StripColorMarkup(e.text);
    std::fprintf(stderr, "%s%s\n", Prefix(level), shown.c_str());
  }
  if (s.file) {
    std::fprintf(s.file, "%s%s\n", Prefix(level), StripColorMarkup(e.text).c_str());
    std::fflush(s.file);
  }
  // Copy: a sink may remove itself while we iterate.
  auto sinks = s.sinks;
  for (auto& [id, sink] : sinks) sink(e);
}

int Log::AddSink(Sink sink) {
  auto& s = S();
  int id = s.next++;
  s.sinks[id] = std::move(sink);
  return id;
}
void Log::RemoveSink(int id) { S().sinks.erase(id); }
void Log::SetConsole(bool on) { S().console = on; }
bool Log::SetFile(const std::string& path) {
  auto& s = S();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "w");
  return s.file != nullptr;
}

LogCapture::LogCapture() {
  id_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}
LogCapture::~LogCapture() { Log::RemoveSink(id_); }
bool LogCapture::Contains(std::string_view t) const { return Count(t) > 0; }
int LogCapture::Count(std::string_view t) const {
  int n = 0;
  for (auto& e : entries_)
    if (e.text.find(t) != std::string::npos) ++n;
  return n;
}
int LogCapture::CountLevel(LogLevel level) const {
  int n = 0;
  for (auto& e : entries_)
    if (e.level == level) ++n;
  return n;
}

std::string LogCapture::Joined() const {
  std::string out;
  for (auto& e : entries_) out += e.text + "\n";
  return out;
}

}  // namespace eng
