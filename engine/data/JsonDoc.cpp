/*
 * Keeps a JSON document as text under one preference key, so a write becomes durable with the
 * store's next Commit().
 */
#include "engine/data/JsonDoc.h"

namespace eng::data {

std::optional<nlohmann::json> ReadJsonDocument(PrefStore& store, std::string_view key) {
  std::string text = store.GetString(key, "");
  if (text.empty()) return std::nullopt;
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    WarnOncePerKey("json", key,
                   "Preferences: " + QuoteKey(key) + " is not a readable JSON document; reading it as missing");
    return std::nullopt;
  }
  return doc;
}

void WriteJsonDocument(PrefStore& store, std::string_view key, const nlohmann::json& doc) {
  // The default error handler would throw on invalid UTF-8; replace lets the save go through.
  store.SetString(key, doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace eng::data
