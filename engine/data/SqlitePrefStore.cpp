#include "engine/data/SqlitePrefStore.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <optional>

#include "engine/core/Log.h"

namespace eng::data {
namespace {
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";

// Never a null pointer: SQLite binds a null pointer as NULL, and "" is a valid key or value.
const char* Bytes(std::string_view s) { return s.data() ? s.data() : ""; }

std::string_view ColumnText(sqlite3_stmt* st, int col) {
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  int n = sqlite3_column_bytes(st, col);
  return p ? std::string_view(p, size_t(n)) : std::string_view();
}

// A path for a "file:" URI: everything but unreserved characters and '/' percent-encoded.
std::string UriPath(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += char(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// The file may not be written: its mode forbids it (honoured even for a user who could), or
// this process may not write it or create files next to it.
bool WriteProtected(const std::filesystem::path& file) {
  std::error_code ec;
  auto st = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::is_regular_file(st)) return false;
  using std::filesystem::perms;
  if ((st.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none) return true;
  if (::access(file.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS)) return true;
  std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  return ::access(dir.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

// A name next to `file` that is not taken: "<file>.damaged-<UTC date and time>[-n]".
std::filesystem::path AsideName(const std::filesystem::path& file) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  std::string base = file.string() + ".damaged-" + stamp;
  std::filesystem::path name = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(name, ec) || std::filesystem::exists(name.string() + "-wal", ec); ++n)
    name = base + "-" + std::to_string(n);
  return name;
}

// Moves a damaged save and its journal files aside, never deleting anything. Returns the new
// name of the save, or nothing (with the reason) when it cannot be moved.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, std::string& why) {
  std::filesystem::path aside = AsideName(file);
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    why = "cannot move it aside: " + ec.message();
    return std::nullopt;
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::filesystem::path part = file.string() + suffix;
    if (std::filesystem::exists(part, ec)) std::filesystem::rename(part, aside.string() + suffix, ec);
  }
  return aside;
}

const char* StorageClass(int t) {
  switch (t) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a real";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "a blob";
    default: return "null";
  }
}
}  // namespace

struct SqlitePrefStore::Impl {
  std::filesystem::path path;
  sqlite3* db = nullptr;
  bool persistent = false;
  bool inTransaction = false;
  bool errorLogged = false;  // one error per run of failures; a good commit re-arms it
  // Every row, decoded: read once at opening, then kept in step with each write, so a read
  // never reaches SQLite.
  std::map<std::string, Lookup, std::less<>> rows;

  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* delAll = nullptr;
  sqlite3_stmt* all = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;

  ~Impl() { Close(); }

  void Close() {
    for (sqlite3_stmt** s : {&put, &del, &delAll, &all, &begin, &commit}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    inTransaction = false;
  }

  bool Prepare(const char* sql, sqlite3_stmt** out, std::string& why) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK) return true;
    why = sqlite3_errmsg(db);
    return false;
  }

  // Runs a statement that returns at most one text row; `result` gets that row's first column.
  bool Run(const char* sql, std::string& why, std::string* result = nullptr) {
    sqlite3_stmt* st = nullptr;
    if (!Prepare(sql, &st, why)) return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
      if (result && result->empty()) *result = std::string(ColumnText(st, 0));
    if (rc != SQLITE_DONE) why = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
  }

  // What opening found: the file's state decides what happens next.
  enum class Opened { Ok, ReadOnly, Damaged, Failed };

  // The kind of the last error on the connection.
  Opened Classify() const {
    switch (sqlite3_extended_errcode(db) & 0xff) {
      case SQLITE_READONLY: return Opened::ReadOnly;
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT: return Opened::Damaged;
      default: return Opened::Failed;
    }
  }

  Opened Open(const std::string& file, std::string& why) {
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      Close();
      return Opened::Failed;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    if (sqlite3_db_readonly(db, "main") == 1) {
      why = "the file is read-only";
      Close();
      return Opened::ReadOnly;
    }
    auto fail = [&](Opened result) {
      Close();
      rows.clear();
      return result;
    };
    // Nothing is written before the file is known to be a sound save of ours (or a new one):
    // these checks only read, so a file found wanting is left exactly as it was.
    std::string check, table;
    if (!Run("PRAGMA quick_check", why, &check)) return fail(Classify());
    if (check != "ok") {
      why = "integrity check failed: " + check;
      return fail(Opened::Damaged);
    }
    if (!Run("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", why, &table))
      return fail(Classify());
    if (!table.empty()) {
      sqlite3_stmt* probe = nullptr;
      bool ours = Prepare("SELECT key, type, value FROM prefs LIMIT 0", &probe, why);
      sqlite3_finalize(probe);
      if (!ours) return fail(Opened::Damaged);  // another program's table of that name
    }
    std::string mode;
    bool ok = Run("PRAGMA journal_mode=WAL", why, &mode) && Run("PRAGMA synchronous=NORMAL", why) &&
              Run(kSchema, why) &&
              Prepare("INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", &put, why) &&
              Prepare("DELETE FROM prefs WHERE key = ?1", &del, why) &&
              Prepare("DELETE FROM prefs", &delAll, why) &&
              Prepare("SELECT key, type, value FROM prefs ORDER BY key", &all, why) &&
              Prepare("BEGIN IMMEDIATE", &begin, why) && Prepare("COMMIT", &commit, why) && ReadRows(why);
    if (!ok) return fail(Classify());
    if (mode != "wal")
      Log::Warning("Preferences: " + file + " cannot use a write-ahead log (journal mode '" + mode + "')");
    return Opened::Ok;
  }

  // Reads every row of a file that may not be written, then lets it go: the rows stay in memory.
  // The file is read as it lies, creating nothing next to it; only when a write-ahead log with
  // content lies beside it is it read the normal read-only way first, to see the log's frames.
  bool LoadReadOnly(const std::filesystem::path& file, std::string& why) {
    std::error_code ec;
    const std::filesystem::path wal = file.string() + "-wal";
    const bool logged = std::filesystem::exists(wal, ec) && std::filesystem::file_size(wal, ec) > 0 && !ec;
    std::vector<const char*> ways;
    if (logged) ways.push_back("");
    ways.push_back("&immutable=1");
    for (const char* extra : ways) {
      std::string uri = "file:" + UriPath(file.string()) + "?mode=ro" + extra;
      int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
      std::string check;
      bool ok = rc == SQLITE_OK && Run("PRAGMA quick_check", why, &check) && check == "ok" &&
                Prepare("SELECT key, type, value FROM prefs ORDER BY key", &all, why) && ReadRows(why);
      if (rc != SQLITE_OK) why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      else if (check != "ok" && why.empty()) why = "integrity check failed: " + check;
      Close();
      if (ok) return true;
      rows.clear();
    }
    return false;
  }

  bool ReadRows(std::string& why) {
    rows.clear();
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW)
      rows.insert_or_assign(std::string(ColumnText(all, 0)), Decode(all, 1, 2));
    sqlite3_reset(all);
    if (rc == SQLITE_DONE) return true;
    why = sqlite3_errmsg(db);
    return false;
  }

  void Fail(const char* what) {
    if (errorLogged) return;
    errorLogged = true;
    Log::Error(std::string("Preferences: ") + what + " failed: " + sqlite3_errmsg(db));
  }

  // Steps a statement that returns no rows, then makes it ready for the next use.
  bool Exec(sqlite3_stmt* st, const char* what) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_DONE) return true;
    Fail(what);
    // Some errors roll the whole transaction back; follow SQLite's view of it.
    if (inTransaction && sqlite3_get_autocommit(db)) inTransaction = false;
    return false;
  }

  void BeginFrame() {
    if (inTransaction) return;
    if (Exec(begin, "starting the frame's transaction")) inTransaction = true;
  }

  static Lookup Decode(sqlite3_stmt* st, int typeCol, int valueCol) {
    Lookup l;
    l.found = Found::Undecodable;
    if (sqlite3_column_type(st, typeCol) != SQLITE_TEXT) {
      l.problem = "no type tag";
      return l;
    }
    std::string_view tag = ColumnText(st, typeCol);
    int vt = sqlite3_column_type(st, valueCol);
    if (tag == "int") {
      sqlite3_int64 v = sqlite3_column_int64(st, valueCol);
      if (vt == SQLITE_INTEGER && v >= INT_MIN && v <= INT_MAX) {
        l.found = Found::Present;
        l.value = int(v);
        return l;
      }
      l.problem = vt == SQLITE_INTEGER ? "int out of range" : std::string("int tag on ") + StorageClass(vt);
      return l;
    }
    if (tag == "float") {
      float f;
      if (vt == SQLITE_NULL) {
        f = std::numeric_limits<float>::quiet_NaN();  // SQLite keeps a NaN as NULL
      } else if (vt == SQLITE_FLOAT || vt == SQLITE_INTEGER) {
        double d = sqlite3_column_double(st, valueCol);
        constexpr float kInf = std::numeric_limits<float>::infinity();
        f = std::fabs(d) > double(FLT_MAX) ? (d > 0 ? kInf : -kInf) : float(d);
      } else {
        l.problem = std::string("float tag on ") + StorageClass(vt);
        return l;
      }
      l.found = Found::Present;
      l.value = f;
      return l;
    }
    if (tag == "string") {
      if (vt == SQLITE_TEXT) {
        l.found = Found::Present;
        l.value = std::string(ColumnText(st, valueCol));
        return l;
      }
      l.problem = std::string("string tag on ") + StorageClass(vt);
      return l;
    }
    l.problem = "unknown type tag " + QuoteKey(tag);
    return l;
  }
};

SqlitePrefStore::SqlitePrefStore(const std::filesystem::path& path) : impl_(std::make_unique<Impl>()) {
  std::error_code ec;
  // An absolute path never starts with "file:", so SQLite cannot read it as a URI.
  std::filesystem::path file = std::filesystem::absolute(path, ec);
  if (ec) file = path;
  impl_->path = file;
  status_.file = file.string();
  auto& m = *impl_;
  std::string why;
  Impl::Opened opened = Impl::Opened::Failed;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) why = "cannot create its folder: " + ec.message();
  }
  if (why.empty()) opened = WriteProtected(file) ? Impl::Opened::ReadOnly : m.Open(file.string(), why);
  if (opened == Impl::Opened::Damaged) {
    std::string damage = why;
    if (auto aside = SetAside(file, why)) {
      status_.kind = SaveStatus::Kind::Recovered;
      status_.keptAs = aside->string();
      status_.reason = damage;
      opened = m.Open(file.string(), why);
      if (opened == Impl::Opened::Ok)
        Log::Warning("Preferences: " + file.string() + " is damaged (" + damage + "); it is kept as " +
                     aside->string() + " and a new save starts");
    } else {
      why = damage + "; " + why;
      opened = Impl::Opened::Failed;
    }
  }
  if (opened == Impl::Opened::Ok) {
    m.persistent = true;
    Log::Info("Preferences: " + file.string());
    return;
  }
  if (opened == Impl::Opened::ReadOnly && m.LoadReadOnly(file, why)) {
    status_.kind = SaveStatus::Kind::ReadOnly;
    status_.reason = "the file is read-only";
    Log::Warning("Preferences: " + file.string() + " is read-only; its values are loaded, but progress will not be kept");
    return;
  }
  status_.kind = SaveStatus::Kind::NotKept;  // keptAs stays when the damaged file was moved aside
  status_.reason = why;
  Log::Error("Preferences: cannot open " + file.string() + " (" + why +
             "); keeping preferences in memory for this session, nothing will be saved");
}

SqlitePrefStore::~SqlitePrefStore() { Commit(); }

bool SqlitePrefStore::IsPersistent() const { return impl_->persistent; }
const std::filesystem::path& SqlitePrefStore::Path() const { return impl_->path; }

PrefStore::Lookup SqlitePrefStore::Load(std::string_view key) {
  auto& rows = impl_->rows;
  auto it = rows.find(key);
  return it == rows.end() ? Lookup{} : it->second;
}

// Without a database (the file could not be opened) only the in-memory rows change.
void SqlitePrefStore::Store(std::string_view key, Value value) {
  auto& m = *impl_;
  if (m.db) {
    m.BeginFrame();
    sqlite3_bind_text64(m.put, 1, Bytes(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_text(m.put, 2, TypeName(value), -1, SQLITE_STATIC);
    if (auto* i = std::get_if<int>(&value)) {
      sqlite3_bind_int(m.put, 3, *i);
    } else if (auto* f = std::get_if<float>(&value)) {
      sqlite3_bind_double(m.put, 3, double(*f));
    } else {
      auto& s = std::get<std::string>(value);
      sqlite3_bind_text64(m.put, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    m.Exec(m.put, "writing");
  }
  auto it = m.rows.find(key);
  if (it == m.rows.end()) it = m.rows.emplace(std::string(key), Lookup{}).first;
  it->second = {Found::Present, std::move(value), {}};
}

void SqlitePrefStore::DeleteKey(std::string_view key) {
  auto& m = *impl_;
  auto it = m.rows.find(key);
  if (it == m.rows.end()) return;
  if (m.db) {
    m.BeginFrame();
    sqlite3_bind_text64(m.del, 1, Bytes(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    m.Exec(m.del, "deleting");
  }
  m.rows.erase(it);
}

void SqlitePrefStore::DeleteAll() {
  auto& m = *impl_;
  if (m.db) {
    m.BeginFrame();
    m.Exec(m.delAll, "deleting everything");
  }
  m.rows.clear();
}

void SqlitePrefStore::Commit() {
  auto& m = *impl_;
  if (!m.db || !m.inTransaction) return;
  if (m.Exec(m.commit, "committing")) {
    m.inTransaction = false;
    m.errorLogged = false;
  } else if (sqlite3_get_autocommit(m.db)) {
    m.inTransaction = false;
  }
}

std::vector<std::pair<std::string, Value>> SqlitePrefStore::All() {
  std::vector<std::pair<std::string, Value>> out;
  out.reserve(impl_->rows.size());
  for (auto& [key, row] : impl_->rows) {
    if (row.found == Found::Present)
      out.emplace_back(key, row.value);
    else
      WarnUndecodable(key, row.problem);
  }
  return out;
}

}  // namespace eng::data
