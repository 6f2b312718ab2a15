#pragma once
#include <memory>
#include <string>

namespace eng {

class World;

struct AsyncOperation {
  float progress = 0;  // 0..0.9 while building, 1 once active
  bool allowSceneActivation = true;
  bool isDone = false;
};

// Levels by name: the first one loaded is the boot stage; LoadSceneAsync builds the next level a
// little every frame, and swaps it in (every object not kept across levels goes) once it is
// built and activation is allowed.
class SceneManager {
 public:
  static void Install(World& world, int objectsPerFrame = 60);
  static void Uninstall();
  static void LoadScene(const std::string& name);  // now
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  static void ReloadCurrent();  // at the end of this frame
  static const std::string& ActiveSceneName();
  static bool IsLoading();
};

}  // namespace eng
