#pragma once
#include <memory>
#include <string>
#include <vector>

namespace eng {

class World;

struct AsyncOperation {
  float progress = 0;  // 0..0.9 while building, 1 once active
  bool allowSceneActivation = true;
  bool isDone = false;
  std::string error;  // set (with isDone) when the level cannot be loaded
};

// A level that could not be loaded: its name and the problems met (each logged once already).
struct SceneLoadFailure {
  std::string scene;
  std::vector<std::string> problems;
  // The problems, one per line, for a screen.
  std::string Text() const;
};

// Levels by name: the first one loaded is the boot stage; LoadSceneAsync builds the next level a
// little every frame, and swaps it in (every object not kept across levels goes) once it is
// built and activation is allowed. The scene state belongs to the running world (a session
// service); Install hooks it into a world's frame.
// A level whose file is missing or does not parse, or whose build meets errors (a template that
// cannot be read, an unknown component type), is not swapped in: the running level stays, the
// operation ends with its error, one line "Scene <name> cannot be loaded" is logged and
// LastFailure() holds the problems.
class SceneManager {
 public:
  static void Install(World& world, int objectsPerFrame = 60);
  static void Uninstall();
  static void LoadScene(const std::string& name);  // now
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  static void ReloadCurrent();  // at the end of this frame
  static const std::string& ActiveSceneName();
  static bool IsLoading();
  // The last level that could not be loaded, or null.
  static const SceneLoadFailure* LastFailure();
};

}  // namespace eng
