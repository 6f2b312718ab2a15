#pragma once
#include <string_view>

namespace eng::input {

// Keys by physical position (SDL scancodes): W, A, S, D stay where they are on any keyboard
// layout. Typed characters come through InputState::TextThisFrame() instead.
enum class Key {
  Unknown = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Space, Escape, Return, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt, CapsLock,
  Up, Down, Left, Right,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Period, Comma, Minus, Equals, Slash, Backslash, Semicolon, Apostrophe, LeftBracket,
  RightBracket, Backquote,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadEnter, KeypadPlus, KeypadMinus, KeypadMultiply, KeypadDivide, KeypadPeriod,
  Back,  // the phone's back button
  Count
};

constexpr int kKeyCount = static_cast<int>(Key::Count);

enum class MouseButton { Left, Right, Middle };
constexpr int kMouseButtonCount = 3;

// Name of a key as used in input scripts and settings ("W", "Space", "LeftAlt", "Num1", "F5").
// Key::Unknown and out-of-range values give "Unknown".
const char* KeyName(Key key);

// Case-insensitive inverse of KeyName(); also accepts "Enter", "Esc", "Ctrl"/"Shift"/"Alt"
// (the left ones) and the digits "0".."9". Anything else is Key::Unknown.
Key KeyFromName(std::string_view name);

// "left", "right", "middle" (case-insensitive). Returns false for anything else.
bool MouseButtonFromName(std::string_view name, MouseButton* out);
const char* MouseButtonName(MouseButton button);

// SDL scancode (an SDL_Scancode value) <-> Key. Unmapped scancodes give Key::Unknown; Unknown
// gives 0 (SDL_SCANCODE_UNKNOWN). Kept as int so this header does not pull in SDL.
Key KeyFromSdlScancode(int scancode);
int SdlScancodeFromKey(Key key);

}  // namespace eng::input
