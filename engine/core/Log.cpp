/*
 * Sends each log line to stderr, to an optional file and to the registered sinks, with the state
 * held as a service of the current world. With no world, Write prints to the console and stops
 * there, and adding or removing sinks does nothing. The sink table is shared, so Write can keep it
 * alive through a line, while LogCapture holds it weakly and can unregister from the right table
 * even when another world is current.
 */
#include "engine/core/Log.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/core/LogMarkup.h"
#include "engine/core/World.h"

namespace eng {
namespace {
struct SinkTable {
  std::map<int, Log::Sink> sinks;
  // Starts at 1, so the 0 that AddSink returns without a world is not a valid id.
  int next = 1;
};
struct LogState {
  std::shared_ptr<SinkTable> table = std::make_shared<SinkTable>();
  bool console = true;
  FILE* file = nullptr;
  LogState() = default;
  LogState(const LogState&) = delete;
  LogState& operator=(const LogState&) = delete;
  ~LogState() {
    if (file) std::fclose(file);
  }
};
LogState* Current() {
  World* w = World::Current();
  return w ? &w->Service<LogState>() : nullptr;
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
  LogState* s = Current();
  LogEntry e{level, std::string(text)};
  // Sinks get the text as written; people get its colour markup as colour on a terminal, and
  // stripped everywhere else.
  if (!s || s->console) {
    // Only the presence of NO_COLOR counts; its value is not read.
    bool colour = ::isatty(STDERR_FILENO) == 1 && !std::getenv("NO_COLOR");
    std::string shown = colour ? ColorMarkupToTerminal(e.text) : StripColorMarkup(e.text);
    std::fprintf(stderr, "%s%s\n", Prefix(level), shown.c_str());
  }
  if (!s) return;
  if (s->file) {
    std::fprintf(s->file, "%s%s\n", Prefix(level), StripColorMarkup(e.text).c_str());
    // Flushed per line, so what was logged is not left in the buffer if the program crashes.
    std::fflush(s->file);
  }
  // Copies: a sink may remove itself (or end the world's log) while we iterate.
  std::shared_ptr<SinkTable> table = s->table;
  // A sink added during this line first hears the next one, and one removed by an earlier sink
  // still gets this line.
  auto sinks = table->sinks;
  for (auto& [id, sink] : sinks) sink(e);
}

int Log::AddSink(Sink sink) {
  LogState* s = Current();
  if (!s) return 0;
  int id = s->table->next++;
  s->table->sinks[id] = std::move(sink);
  return id;
}
void Log::RemoveSink(int id) {
  if (LogState* s = Current()) s->table->sinks.erase(id);
}
void Log::SetConsole(bool on) {
  if (LogState* s = Current()) s->console = on;
}
bool Log::SetFile(const std::string& path) {
  LogState* s = Current();
  // Without a world there is no file to close, so only an empty path succeeds.
  if (!s) return path.empty();
  if (s->file) std::fclose(s->file);
  s->file = nullptr;
  if (path.empty()) return true;
  s->file = std::fopen(path.c_str(), "w");
  return s->file != nullptr;
}

LogCapture::LogCapture() {
  LogState* s = Current();
  // This call must not return, as s is used right after it.
  if (!s) world_detail::NoWorld("LogCapture");
  id_ = s->table->next++;
  // The sink holds this object's address, so the destructor has to erase the entry.
  s->table->sinks[id_] = [this](const LogEntry& e) { entries_.push_back(e); };
  sinks_ = s->table;
}
LogCapture::~LogCapture() {
  if (auto t = std::static_pointer_cast<SinkTable>(sinks_.lock())) t->sinks.erase(id_);
}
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
