/*
 * Declares a label component that animates and removes itself, and a controller that spawns labels
 * from a template and limits how many show at once. The two point at each other: the controller
 * lists its labels, and a label reports back through Forget when it goes.
 */
#pragma once
// Short complaint bubbles with a customer's face, shown on the HUD when something is missing.
#include <string>
#include <vector>

#include "game/core/Single.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"

namespace eng::ui {
class Image;
class Text;
class CanvasGroup;
}  // namespace eng::ui

namespace game {

// A face picture: the name of a UI texture.
using Sprite = std::string;

class MessageBubbleController;

class MessageBubbleInfoLabel : public eng::Component {
  TYPE_INFO(MessageBubbleInfoLabel, eng::Component)
 public:
  eng::Ref<eng::ui::Image> image;
  eng::Ref<eng::ui::CanvasGroup> messageBubbleCanvasGroup;
  eng::Ref<eng::ui::Text> messageText;
  // Set by Show and null until then, so a label destroyed before it is shown reports to no one.
  eng::Ref<MessageBubbleController> messageBubbleController;

  void Fields(eng::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDestroy() override;
  void Show(const Sprite& sprite, const std::string& message, MessageBubbleController* controller);
  void Hide();

 private:
  eng::Routine DestroyAfter(float seconds);
  float Alpha() const;
  void SetAlpha(float a);
};

class MessageBubbleController : public eng::Component {
  TYPE_INFO(MessageBubbleController, eng::Component)
 public:
  static MessageBubbleController* Instance() { return SingleInstance<MessageBubbleController>(); }

  std::string messageBubbleInfoLabel = "MessageBubble";  // the bubble template
  std::vector<std::string> Messages;
  std::vector<std::string> SoapMessages;
  // Least seconds between two bubbles, ordinary and soap messages counted together.
  float timeToGenerateMessageBubble = 10;
  float lastTimeMessageBubbleGenerated = 0;
  eng::Ref<eng::Transform> MessageBubbleParent;
  // May hold refs to destroyed labels until the next Forget; BubblesOnScreen skips those.
  std::vector<eng::Ref<MessageBubbleInfoLabel>> generateds;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  void SendMessage(const Sprite& sendeded, bool IsSoap);
  void Forget(MessageBubbleInfoLabel* bubble);
  int BubblesOnScreen() const;

 private:
};

}  // namespace game
