/*
 * Puts short-lived bubbles on screen and clears them away. SendMessage refuses while two bubbles
 * are up or the last one came too recently; otherwise it spawns the template, hides it and shows
 * it, and switching it back on lets OnEnable play the fade and pop. Show then starts two clocks,
 * either of which destroys the bubble. OnDestroy takes the bubble off the controller's list, which
 * is what the limit of two counts.
 */
#include "game/characters/MessageBubble.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace game {
REGISTER_COMPONENT(MessageBubbleInfoLabel)
REGISTER_COMPONENT(MessageBubbleController)

namespace tw = eng::tween;

// ---- MessageBubbleInfoLabel ----

void MessageBubbleInfoLabel::Fields(eng::FieldVisitor& v) {
  v("image", image)("messageBubbleCanvasGroup", messageBubbleCanvasGroup)("messageText", messageText);
}

float MessageBubbleInfoLabel::Alpha() const { return messageBubbleCanvasGroup ? messageBubbleCanvasGroup->alpha : 1.f; }
void MessageBubbleInfoLabel::SetAlpha(float a) {
  if (messageBubbleCanvasGroup) messageBubbleCanvasGroup->alpha = a;
}

void MessageBubbleInfoLabel::OnEnable() {
  // The appearance plays only from fully transparent (not when re-enabled mid-show).
  if (!messageBubbleCanvasGroup || messageBubbleCanvasGroup->alpha > 0) return;
  tw::Tweens::Kill(messageBubbleCanvasGroup.Get());
  tw::Tweens::Kill(transform());
  SetAlpha(0);
  eng::Ref<MessageBubbleInfoLabel> self(this);
  auto get = [self] { return self ? self->Alpha() : 0.f; };
  auto set = [self](float a) {
    if (self) self->SetAlpha(a);
  };
  tw::To(get, set, 1.f, 0.5f, tw::Target(messageBubbleCanvasGroup.Get()));
  transform()->SetLocalScale(eng::Vec3(0.01f));
  tw::Scale(transform(), 1.f, 1.f).SetEase(eng::tween::Ease::OutBack);
  // The bubble is fully visible at 0.5 s, begins to fade at 3 s and is clear again at 4.5 s,
  // before either clock in Show destroys it.
  tw::To(get, set, 0.f, 1.5f, tw::Target(messageBubbleCanvasGroup.Get())).SetDelay(3.f);
}

void MessageBubbleInfoLabel::Show(const Sprite& sprite, const std::string& message,
                                  MessageBubbleController* controller) {
  messageBubbleController = controller;
  const bool wasActive = gameObject()->activeSelf();
  if (!wasActive) gameObject()->SetActive(true);
  eng::StartRoutine(this, DestroyAfter(8.f));
  // A bubble already showing keeps its picture and text; it only gets one more destroy timer.
  if (wasActive) return;
  if (image && !sprite.empty()) image->texture = sprite;
  if (messageText && !message.empty()) messageText->text = message;
  eng::Ref<MessageBubbleInfoLabel> self(this);
  // The end of this tween is the usual way out, at 7 s; the 8 s routine above is the fallback.
  tw::Scale(transform(), 1.f, 7.f).OnComplete([self] {
    if (!self) return;
    if (self->messageBubbleController) self->messageBubbleController->Forget(self.Get());
    self->world().Destroy(self->gameObject());
  });
}

eng::Routine MessageBubbleInfoLabel::DestroyAfter(float seconds) {
  co_await eng::WaitSeconds(seconds);
  world().Destroy(gameObject());
}

void MessageBubbleInfoLabel::Hide() {
  // Stops a destroy timer still running from an earlier Show.
  eng::Routines::StopAll(this);
  gameObject()->SetActive(false);
}

void MessageBubbleInfoLabel::OnDestroy() {
  if (messageBubbleController) messageBubbleController->Forget(this);
}

// ---- MessageBubbleController ----

void MessageBubbleController::Fields(eng::FieldVisitor& v) {
  v("messageBubbleInfoLabel", messageBubbleInfoLabel)("Messages", Messages)("SoapMessages", SoapMessages)(
      "timeToGenerateMessageBubble", timeToGenerateMessageBubble)("MessageBubbleParent", MessageBubbleParent);
}

void MessageBubbleController::Awake() { world().Service<Single<MessageBubbleController>>().instance = this; }
void MessageBubbleController::OnDestroy() { ReleaseSingle(this); }

int MessageBubbleController::BubblesOnScreen() const {
  int n = 0;
  for (auto& g : generateds)
    if (g) ++n;
  return n;
}

void MessageBubbleController::Forget(MessageBubbleInfoLabel* bubble) {
  // Refs whose bubble is already gone are dropped as well.
  std::erase_if(generateds, [&](const eng::Ref<MessageBubbleInfoLabel>& r) { return !r || r.Get() == bubble; });
}

void MessageBubbleController::SendMessage(const Sprite& sendeded, bool IsSoap) {
  if (BubblesOnScreen() >= 2) return;
  // The last time starts at 0, so the first bubble waits for the span too: with 10, nothing
  // appears before time 10.
  if (eng::Time::time() - lastTimeMessageBubbleGenerated < timeToGenerateMessageBubble) return;
  eng::data::SpawnOptions o;
  o.parent = MessageBubbleParent ? MessageBubbleParent->gameObject() : gameObject();
  o.worldSpace = false;
  eng::GameObject* go = eng::data::Spawn(world(), messageBubbleInfoLabel, o);
  if (!go) return;
  auto* bubble = go->GetComponent<MessageBubbleInfoLabel>();
  if (!bubble) {
    eng::Log::Error("The bubble template " + messageBubbleInfoLabel + " has no MessageBubbleInfoLabel");
    world().Destroy(go);
    return;
  }
  generateds.emplace_back(bubble);
  // Set only after a successful spawn, so a failed one does not use up the wait.
  lastTimeMessageBubbleGenerated = eng::Time::time();
  const auto& texts = IsSoap ? SoapMessages : Messages;
  std::string text;
  if (!texts.empty()) text = texts[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(texts.size())))];
  // Show fills in picture and text only for a bubble that was inactive, so a freshly spawned one
  // is switched off first.
  bubble->Hide();
  bubble->Show(sendeded, text, this);
}

}  // namespace game
