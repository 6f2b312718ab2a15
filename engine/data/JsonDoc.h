#pragma once
// Structured saved state: a JSON document kept as the string value of one preference key.
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "engine/data/PrefStore.h"

namespace eng::data {

// The document under `key`; nullopt when the key is missing or empty, or when its text does not
// parse (a truncated or hand-edited save), which logs one warning naming the key.
std::optional<nlohmann::json> ReadJsonDocument(PrefStore& store, std::string_view key);

// Stores `doc` as compact JSON text. Strings that are not valid UTF-8 are written with U+FFFD in
// place of the bad bytes, so every written document reads back.
void WriteJsonDocument(PrefStore& store, std::string_view key, const nlohmann::json& doc);

}  // namespace eng::data
