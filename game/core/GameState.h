/*
 * Names the phases of a level and gives each a text for the log, with "Unknown" for a value
 * outside the enumeration.
 */
#pragma once
namespace game {
enum class GameState { Loading = 0, Ready = 1, Gameplay = 2, Complete = 3, Fail = 4 };
inline const char* GameStateName(GameState s) {
  switch (s) {
    case GameState::Loading: return "Loading";
    case GameState::Ready: return "Ready";
    case GameState::Gameplay: return "Gameplay";
    case GameState::Complete: return "Complete";
    case GameState::Fail: return "Fail";
  }
  return "Unknown";
}
}  // namespace game
