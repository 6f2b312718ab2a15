#pragma once
// The animation controller of an animated object: a bag of named parameters that game code sets
// and a pose driver (a procedural rig) that turns them into a pose once per frame.
//
// Parameters are named by the game: floats, ints, bools and triggers, read by the pose driver
// (ProceduralRig names the ones it reads) or by whatever else the game animates.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

class Animator;

// Poses an object from its animator's parameters; called once per frame with the animator's
// scaled frame time.
class IPoseDriver {
 public:
  virtual ~IPoseDriver() = default;
  virtual void Pose(const Animator& animator, float dt) = 0;
};

enum class AnimParamType { Float = 0, Int = 1, Bool = 2, Trigger = 3 };
const char* AnimParamTypeName(AnimParamType t);

class Animator : public Component {
  TYPE_INFO(Animator, Component)
 public:
  // Playback rate: the pose driver gets the frame time times this; 0 freezes the pose.
  float speed = 1;

  // Data: "speed", and "parameters": [{"name": "IsOpen", "type": "bool", "value": 0}, ...] to
  // declare parameters (and their kinds) up front. Written back with the current values.
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  // After the other components' LateUpdate (movement has settled for the frame).
  int ExecutionOrder() const override { return 100; }

  // Setting a parameter that does not exist yet creates it with that kind. Setting or reading
  // one of another kind changes nothing and returns the kind's default; that is logged once per
  // parameter. Reading a parameter that does not exist returns the default (0, false).
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  // A trigger stays set until a pose evaluation has seen it once (or ResetTrigger).
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetTrigger(std::string_view name) const;

  // Declares a parameter with its kind and default value; an existing one keeps its value.
  void AddParameter(std::string_view name, AnimParamType type, float defaultValue = 0);
  bool HasParameter(std::string_view name) const;
  // The kind of a parameter; false when there is none of that name.
  bool ParameterType(std::string_view name, AnimParamType& out) const;
  size_t ParameterCount() const { return params_.size(); }

  // The driver posed each frame. Without one set, Awake (and Start, for a driver added after
  // it) takes the first component of this object, then of its children, that is a driver.
  // `owner` is the driver's liveness handle.
  void SetPoseDriver(IPoseDriver* driver, std::shared_ptr<LiveHandle> owner);
  IPoseDriver* poseDriver() const { return driver_.Get(); }
  // One evaluation with `dt` seconds of animation time (LateUpdate calls it with the frame's
  // scaled time times `speed`); triggers seen by it are consumed afterwards.
  void Evaluate(float dt);

 private:
  struct Param {
    std::string name;
    AnimParamType type;
    float f = 0;
    int i = 0;
    bool b = false;
    uint64_t setSerial = 0;  // a trigger's set time in evaluations; 0 when not set
    mutable bool warned = false;  // a kind mismatch was logged
  };
  Param* Find(std::string_view name);
  const Param* Find(std::string_view name) const;
  // The parameter to write, created when missing; nullptr (logged once) on a kind mismatch.
  Param* ForWrite(std::string_view name, AnimParamType type);
  // The parameter to read; nullptr when missing or (logged once) of another kind.
  const Param* ForRead(std::string_view name, AnimParamType type) const;
  void Mismatch(const Param& p, AnimParamType asked) const;

  std::vector<Param> params_;
  uint64_t serial_ = 1;
  Ref<IPoseDriver> driver_;
  bool driverSet_ = false;
};

}  // namespace eng
