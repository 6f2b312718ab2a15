/*
 * Translates keys and mouse buttons between enum values, script names and SDL scancodes. The kKeys
 * table is the single source for keys: its row order lets KeyName() and SdlScancodeFromKey() index
 * it directly, KeyFromName() scans it, and ScancodeTable() inverts it for KeyFromSdlScancode().
 * Two compile-time checks tie the table to enum Key, so adding a key means adding its enumerator
 * and its row at the same position. Unrecognised input gives an unknown value or false instead of
 * an error.
 */
#include "engine/input/Keys.h"

#include <SDL_scancode.h>

#include <array>
#include <cctype>

namespace eng::input {
namespace {

// One row per key. The name is what KeyName() returns and what KeyFromName() tries first; it
// points to a string literal, so it stays valid for the whole run.
struct KeyInfo {
  Key key;
  const char* name;
  SDL_Scancode scancode;
};

// Listed in Key order (checked at compile time below).
constexpr KeyInfo kKeys[] = {
    {Key::A, "A", SDL_SCANCODE_A},
    {Key::B, "B", SDL_SCANCODE_B},
    {Key::C, "C", SDL_SCANCODE_C},
    {Key::D, "D", SDL_SCANCODE_D},
    {Key::E, "E", SDL_SCANCODE_E},
    {Key::F, "F", SDL_SCANCODE_F},
    {Key::G, "G", SDL_SCANCODE_G},
    {Key::H, "H", SDL_SCANCODE_H},
    {Key::I, "I", SDL_SCANCODE_I},
    {Key::J, "J", SDL_SCANCODE_J},
    {Key::K, "K", SDL_SCANCODE_K},
    {Key::L, "L", SDL_SCANCODE_L},
    {Key::M, "M", SDL_SCANCODE_M},
    {Key::N, "N", SDL_SCANCODE_N},
    {Key::O, "O", SDL_SCANCODE_O},
    {Key::P, "P", SDL_SCANCODE_P},
    {Key::Q, "Q", SDL_SCANCODE_Q},
    {Key::R, "R", SDL_SCANCODE_R},
    {Key::S, "S", SDL_SCANCODE_S},
    {Key::T, "T", SDL_SCANCODE_T},
    {Key::U, "U", SDL_SCANCODE_U},
    {Key::V, "V", SDL_SCANCODE_V},
    {Key::W, "W", SDL_SCANCODE_W},
    {Key::X, "X", SDL_SCANCODE_X},
    {Key::Y, "Y", SDL_SCANCODE_Y},
    {Key::Z, "Z", SDL_SCANCODE_Z},
    {Key::Num0, "Num0", SDL_SCANCODE_0},
    {Key::Num1, "Num1", SDL_SCANCODE_1},
    {Key::Num2, "Num2", SDL_SCANCODE_2},
    {Key::Num3, "Num3", SDL_SCANCODE_3},
    {Key::Num4, "Num4", SDL_SCANCODE_4},
    {Key::Num5, "Num5", SDL_SCANCODE_5},
    {Key::Num6, "Num6", SDL_SCANCODE_6},
    {Key::Num7, "Num7", SDL_SCANCODE_7},
    {Key::Num8, "Num8", SDL_SCANCODE_8},
    {Key::Num9, "Num9", SDL_SCANCODE_9},
    {Key::Space, "Space", SDL_SCANCODE_SPACE},
    {Key::Escape, "Escape", SDL_SCANCODE_ESCAPE},
    {Key::Return, "Return", SDL_SCANCODE_RETURN},
    {Key::Tab, "Tab", SDL_SCANCODE_TAB},
    {Key::Backspace, "Backspace", SDL_SCANCODE_BACKSPACE},
    {Key::Delete, "Delete", SDL_SCANCODE_DELETE},
    {Key::Insert, "Insert", SDL_SCANCODE_INSERT},
    {Key::Home, "Home", SDL_SCANCODE_HOME},
    {Key::End, "End", SDL_SCANCODE_END},
    {Key::PageUp, "PageUp", SDL_SCANCODE_PAGEUP},
    {Key::PageDown, "PageDown", SDL_SCANCODE_PAGEDOWN},
    {Key::LeftShift, "LeftShift", SDL_SCANCODE_LSHIFT},
    {Key::RightShift, "RightShift", SDL_SCANCODE_RSHIFT},
    {Key::LeftCtrl, "LeftCtrl", SDL_SCANCODE_LCTRL},
    {Key::RightCtrl, "RightCtrl", SDL_SCANCODE_RCTRL},
    {Key::LeftAlt, "LeftAlt", SDL_SCANCODE_LALT},
    {Key::RightAlt, "RightAlt", SDL_SCANCODE_RALT},
    {Key::CapsLock, "CapsLock", SDL_SCANCODE_CAPSLOCK},
    {Key::Up, "Up", SDL_SCANCODE_UP},
    {Key::Down, "Down", SDL_SCANCODE_DOWN},
    {Key::Left, "Left", SDL_SCANCODE_LEFT},
    {Key::Right, "Right", SDL_SCANCODE_RIGHT},
    {Key::F1, "F1", SDL_SCANCODE_F1},
    {Key::F2, "F2", SDL_SCANCODE_F2},
    {Key::F3, "F3", SDL_SCANCODE_F3},
    {Key::F4, "F4", SDL_SCANCODE_F4},
    {Key::F5, "F5", SDL_SCANCODE_F5},
    {Key::F6, "F6", SDL_SCANCODE_F6},
    {Key::F7, "F7", SDL_SCANCODE_F7},
    {Key::F8, "F8", SDL_SCANCODE_F8},
    {Key::F9, "F9", SDL_SCANCODE_F9},
    {Key::F10, "F10", SDL_SCANCODE_F10},
    {Key::F11, "F11", SDL_SCANCODE_F11},
    {Key::F12, "F12", SDL_SCANCODE_F12},
    {Key::Period, "Period", SDL_SCANCODE_PERIOD},
    {Key::Comma, "Comma", SDL_SCANCODE_COMMA},
    {Key::Minus, "Minus", SDL_SCANCODE_MINUS},
    {Key::Equals, "Equals", SDL_SCANCODE_EQUALS},
    {Key::Slash, "Slash", SDL_SCANCODE_SLASH},
    {Key::Backslash, "Backslash", SDL_SCANCODE_BACKSLASH},
    {Key::Semicolon, "Semicolon", SDL_SCANCODE_SEMICOLON},
    {Key::Apostrophe, "Apostrophe", SDL_SCANCODE_APOSTROPHE},
    {Key::LeftBracket, "LeftBracket", SDL_SCANCODE_LEFTBRACKET},
    {Key::RightBracket, "RightBracket", SDL_SCANCODE_RIGHTBRACKET},
    {Key::Backquote, "Backquote", SDL_SCANCODE_GRAVE},
    {Key::Keypad0, "Keypad0", SDL_SCANCODE_KP_0},
    {Key::Keypad1, "Keypad1", SDL_SCANCODE_KP_1},
    {Key::Keypad2, "Keypad2", SDL_SCANCODE_KP_2},
    {Key::Keypad3, "Keypad3", SDL_SCANCODE_KP_3},
    {Key::Keypad4, "Keypad4", SDL_SCANCODE_KP_4},
    {Key::Keypad5, "Keypad5", SDL_SCANCODE_KP_5},
    {Key::Keypad6, "Keypad6", SDL_SCANCODE_KP_6},
    {Key::Keypad7, "Keypad7", SDL_SCANCODE_KP_7},
    {Key::Keypad8, "Keypad8", SDL_SCANCODE_KP_8},
    {Key::Keypad9, "Keypad9", SDL_SCANCODE_KP_9},
    {Key::KeypadEnter, "KeypadEnter", SDL_SCANCODE_KP_ENTER},
    {Key::KeypadPlus, "KeypadPlus", SDL_SCANCODE_KP_PLUS},
    {Key::KeypadMinus, "KeypadMinus", SDL_SCANCODE_KP_MINUS},
    {Key::KeypadMultiply, "KeypadMultiply", SDL_SCANCODE_KP_MULTIPLY},
    {Key::KeypadDivide, "KeypadDivide", SDL_SCANCODE_KP_DIVIDE},
    {Key::KeypadPeriod, "KeypadPeriod", SDL_SCANCODE_KP_PERIOD},
    {Key::Back, "Back", SDL_SCANCODE_AC_BACK},
};
// Key::Unknown has no row, hence one less than kKeyCount. With a row missing, later lookups would
// be shifted and the last one would read past the end.
static_assert(std::size(kKeys) == kKeyCount - 1, "every Key needs a row in kKeys");
// Row i must hold the key whose value is i + 1, because value 0 is Key::Unknown: row 0 is Key::A
// (1) and row 22 is Key::W (23).
constexpr bool InKeyOrder() {
  for (size_t i = 0; i < std::size(kKeys); ++i)
    if (static_cast<size_t>(kKeys[i].key) != i + 1) return false;
  return true;
}
static_assert(InKeyOrder(), "kKeys rows must follow the order of enum Key");

// Extra spellings that KeyFromName() accepts but KeyName() does not return, so a key read through
// an alias is written back in its table form: "Esc" becomes "Escape".
struct Alias {
  const char* name;
  Key key;
};
constexpr Alias kAliases[] = {
    {"Enter", Key::Return}, {"Esc", Key::Escape}, {"Ctrl", Key::LeftCtrl},
    {"Shift", Key::LeftShift}, {"Alt", Key::LeftAlt}, {"0", Key::Num0},
    {"1", Key::Num1}, {"2", Key::Num2}, {"3", Key::Num3}, {"4", Key::Num4},
    {"5", Key::Num5}, {"6", Key::Num6}, {"7", Key::Num7}, {"8", Key::Num8},
    {"9", Key::Num9},
};

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // std::tolower() is undefined for negative values other than EOF, so the bytes go through
  // unsigned char first.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Reverse of kKeys, indexed by scancode. It is built on the first call and shared by later ones; a
// scancode without a row stays Key::Unknown. If two rows named the same scancode, the later row
// would win.
const std::array<Key, SDL_NUM_SCANCODES>& ScancodeTable() {
  static const std::array<Key, SDL_NUM_SCANCODES> table = [] {
    std::array<Key, SDL_NUM_SCANCODES> t{};
    t.fill(Key::Unknown);
    for (const KeyInfo& k : kKeys) t[k.scancode] = k.key;
    return t;
  }();
  return table;
}

}  // namespace

const char* KeyName(Key key) {
  int i = static_cast<int>(key);
  // The row is the value minus one, so the range starts at 1 to keep Key::Unknown from reading
  // kKeys[-1], and stops before Key::Count.
  if (i < 1 || i >= kKeyCount) return "Unknown";
  return kKeys[i - 1].name;
}

// Linear search over the table names, then the aliases. "enter" matches no table row and is found
// as Key::Return in kAliases; an empty name matches neither.
Key KeyFromName(std::string_view name) {
  for (const KeyInfo& k : kKeys)
    if (EqualsNoCase(name, k.name)) return k.key;
  for (const Alias& a : kAliases)
    if (EqualsNoCase(name, a.name)) return a.key;
  return Key::Unknown;
}

// out may be null when the caller wants just the yes or no; it is left untouched when the name is
// not known.
bool MouseButtonFromName(std::string_view name, MouseButton* out) {
  static constexpr MouseButton kAll[] = {MouseButton::Left, MouseButton::Right, MouseButton::Middle};
  for (MouseButton b : kAll)
    if (EqualsNoCase(name, MouseButtonName(b))) {
      if (out) *out = b;
      return true;
    }
  return false;
}

const char* MouseButtonName(MouseButton button) {
  switch (button) {
    case MouseButton::Left: return "left";
    case MouseButton::Right: return "right";
    case MouseButton::Middle: return "middle";
  }
  // Reached when the value was cast from an integer outside the enumerators.
  return "unknown";
}

Key KeyFromSdlScancode(int scancode) {
  // The array access below is unchecked, so values outside the table are turned away here.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return Key::Unknown;
  return ScancodeTable()[scancode];
}

int SdlScancodeFromKey(Key key) {
  int i = static_cast<int>(key);
  if (i < 1 || i >= kKeyCount) return SDL_SCANCODE_UNKNOWN;
  return kKeys[i - 1].scancode;
}

}  // namespace eng::input
