/*
 * Loads authored JSON documents by relative name and keeps the result, good or bad, in a per-world
 * cache. Names pass SafeName before they reach the disk, then gain the root folder in front and
 * ".json" behind. Document() fills the cache and hands out pointers into it, and Error() reads
 * back why a load failed. SetRoot() and ClearCache() end the life of those pointers. Exists() and
 * ListFolder() look at the disk and ignore the cache.
 */
#include "engine/data/Content.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng::data {
namespace fs = std::filesystem;
namespace {
// The running world's content folder and its parsed documents (a session service).
struct Store {
  std::string root =
#ifdef GAME_SOURCE_CONTENT_DIR
      GAME_SOURCE_CONTENT_DIR;
#else
      "content";
#endif
  struct Entry {
    std::optional<Json> doc;
    std::string error;  // why doc is missing
  };
  std::map<std::string, Entry, std::less<>> cache;
};
Store& S() { return Service<Store>(); }
// Walks the name part by part between slashes, so "A/../B" fails at its second part. The loop also
// runs when pos equals the size, which lets "A/" reach an empty last part and be refused.
bool SafeName(std::string_view n) {
  if (n.empty() || n.front() == '/' || n.find('\\') != std::string_view::npos) return false;
  size_t pos = 0;
  while (pos <= n.size()) {
    size_t slash = n.find('/', pos);
    std::string_view part = n.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    if (part == ".." || part == "." || part.empty()) return false;
    if (slash == std::string_view::npos) break;
    pos = slash + 1;
  }
  return true;
}
}  // namespace

void Content::SetRoot(std::string path) {
  S().root = std::move(path);
  // Entries are keyed by relative name without the root, so documents from the old folder would
  // still answer if they stayed.
  S().cache.clear();
}
const std::string& Content::Root() { return S().root; }
void Content::ClearCache() { S().cache.clear(); }

bool Content::Exists(std::string_view rel) {
  if (!SafeName(rel)) return false;
  std::error_code ec;
  return fs::exists(fs::path(S().root) / (std::string(rel) + ".json"), ec);
}

const Json* Content::Document(std::string_view rel) {
  auto& s = S();
  auto it = s.cache.find(rel);
  // A cached failure gives nullptr without another disk read or log line; a file added later is
  // seen once the cache is cleared.
  if (it != s.cache.end()) return it->second.doc ? &*it->second.doc : nullptr;
  Store::Entry entry;
  if (!SafeName(rel)) {
    entry.error = "Content name refused: " + std::string(rel);
  } else {
    fs::path p = fs::path(s.root) / (std::string(rel) + ".json");
    std::ifstream in(p);
    if (!in) {
      entry.error = "Content not found: " + std::string(rel) + " (no " + p.string() + ")";
    } else {
      std::stringstream ss;
      ss << in.rdbuf();
      try {
        entry.doc = Json::parse(ss.str(), nullptr, true, /*ignore_comments=*/true);
      } catch (const std::exception& e) {
        entry.error = "Content " + std::string(rel) + " does not parse: " + e.what();
      }
    }
  }
  if (!entry.error.empty()) Log::Error(entry.error);
  // Map nodes do not move on insert, so pointers given out earlier survive later loads.
  auto [ins, ok] = s.cache.emplace(std::string(rel), std::move(entry));
  return ins->second.doc ? &*ins->second.doc : nullptr;
}

std::string Content::Error(std::string_view rel) {
  auto it = S().cache.find(rel);
  return it == S().cache.end() ? std::string() : it->second.error;
}

std::vector<std::string> Content::ListFolder(std::string_view folder) {
  std::vector<std::string> out;
  if (!SafeName(folder)) return out;
  std::error_code ec;
  fs::path dir = fs::path(S().root) / std::string(folder);
  for (auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

int StableId(std::string_view text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  // Clears the sign bit: "a" hashes to 0xE40C292C and returns 0x640C292C. Texts whose hashes
  // differ in that bit alone share a number.
  return int(h & 0x7fffffff);
}

}  // namespace eng::data
