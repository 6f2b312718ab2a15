#pragma once
#include <string>

namespace game {
// The value type of a key the game stores ("int", "float", "string"), or "" when unknown.
std::string KnownKeyType(const std::string& key);
}  // namespace game
