#pragma once
// The screen of a game whose first level cannot be loaded (there is no loading screen to show
// the problem on): a title, the problems, and a Quit button at "LoadFailure/Panel/QuitButton".
#include <string_view>

namespace eng {

class World;
class GameObject;

// Builds the screen in `world` (with a camera of its own); returns its root. Pressing Quit asks
// the app to quit.
GameObject* ShowLoadFailureScreen(World& world, std::string_view title, std::string_view problems);

}  // namespace eng
