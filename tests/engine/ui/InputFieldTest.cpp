/*
 * Drives a text field with synthetic clicks, text and keys that go in through the shared input
 * object, frame by frame, then reads back the field, its label and the focus state held by
 * UISystem. The fixture builds one field at the screen centre and records its change notifications
 * and the text of each finished edit. Text reaches a field only while it has focus, so a test
 * clicks it or calls ActivateInputField before the typing that should count.
 */
#include "engine/ui/InputField.h"

#include "UiTestSupport.h"

namespace uitest {
namespace {

class InputFieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas("HUD");
    box = Panel(canvas->gameObject(), "Price", {0, 0}, {300, 60});
    label = Rect(box->gameObject(), "Text", {0, 0}, {0, 0}, {0, 0}, {1, 1})->gameObject()->AddComponent<Text>();
    field = box->gameObject()->AddComponent<InputField>();
    field->placeholder = "Enter price";
    subs.push_back(field->onEndEdit.Subscribe([this](const std::string& s) { ended.push_back(s); }));
    subs2.push_back(field->onValueChanged.Subscribe([this](const std::string&) { ++changes; }));
  }
  void Type(const std::string& s) {
    Frame([&] { input.OnText(s); });
  }
  // Both transitions land in one frame, so a press must count even though the key is no longer
  // held.
  void Key(input::Key k) {
    Frame([&] {
      input.OnKey(k, true);
      input.OnKey(k, false);
    });
  }
  Canvas* canvas = nullptr;
  Image* box = nullptr;
  Text* label = nullptr;
  InputField* field = nullptr;
  std::vector<std::string> ended;
  int changes = 0;
  // Declared last, so destroyed first: the subscriptions are gone before the vector and counter
  // their callbacks write to.
  std::vector<Event<const std::string&>::Subscription> subs, subs2;
};

TEST_F(InputFieldTest, ClickFocusesThenTypingBackspaceAndEnter) {
  Frame();
  EXPECT_EQ(label->text, "Enter price");  // the placeholder shows while empty
  Type("ignored");
  EXPECT_EQ(field->GetText(), "");
  Click({960, 540});
  EXPECT_TRUE(field->IsFocused());
  EXPECT_TRUE(UISystem::IsTyping());
  Type("ab");
  Type("c");
  EXPECT_EQ(field->GetText(), "abc");
  Key(input::Key::Backspace);
  EXPECT_EQ(field->GetText(), "ab");
  EXPECT_EQ(label->text, "ab");
  // One notification per edit, not per character: "ab", "c" and the Backspace make 3. The text
  // typed before focus adds none.
  EXPECT_EQ(changes, 3);
  Key(input::Key::Return);
  EXPECT_FALSE(UISystem::IsTyping());
  EXPECT_EQ(ended, (std::vector<std::string>{"ab"}));
  Type("z");
  EXPECT_EQ(field->GetText(), "ab");
}

TEST_F(InputFieldTest, PressElsewhereOrEscapeEndsTheEditOnce) {
  Click({960, 540});
  Click({100, 100});
  EXPECT_FALSE(field->IsFocused());
  Click({960, 540});
  Key(input::Key::Escape);
  // Escape already took the focus, so this click has no edit to end and the count stays at 2.
  Click({100, 100});
  EXPECT_EQ(ended.size(), 2u);
}

TEST_F(InputFieldTest, FocusMovesBetweenFields) {
  // 200 units up puts this panel at y 310 to 370 px, clear of the first field at 510 to 570.
  Image* other = Panel(canvas->gameObject(), "Name", {0, 200}, {300, 60});
  auto* second = other->gameObject()->AddComponent<InputField>();
  Click({960, 540});
  Click(Centre(other));
  EXPECT_EQ(UISystem::FocusedField(), second);
  EXPECT_EQ(ended.size(), 1u);
  // Hiding the focused field ends its edit.
  other->gameObject()->SetActive(false);
  EXPECT_FALSE(UISystem::IsTyping());
}

TEST_F(InputFieldTest, ContentTypesAndCharacterLimit) {
  struct Case {
    ContentType type;
    int limit;
    std::string typed, expected;
  };
  const Case cases[] = {
      {ContentType::Standard, 0, "Café 1.5!", "Café 1.5!"},
      {ContentType::Standard, 4, "Café au lait", "Café"},  // characters, not bytes
      {ContentType::IntegerNumber, 0, "-12a3-4.5", "-12345"},
      {ContentType::DecimalNumber, 0, "-1.2.5x", "-1.25"},
      {ContentType::DecimalNumber, 3, "12.75", "12."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    field->contentType = c.type;
    field->characterLimit = c.limit;
    // One field serves all the cases, so the old text must go first or it would precede the next
    // input.
    field->SetTextWithoutNotify("");
    field->ActivateInputField();
    Type(c.typed);
    EXPECT_EQ(field->GetText(), c.expected);
  }
}

TEST_F(InputFieldTest, ReadOnlyAndNotInteractable) {
  field->readOnly = true;
  field->ActivateInputField();
  Type("x");
  EXPECT_EQ(field->GetText(), "");
  field->DeactivateInputField();
  field->readOnly = false;
  field->interactable = false;
  Click({960, 540});
  EXPECT_FALSE(field->IsFocused());
}

TEST_F(InputFieldTest, BackspaceRemovesAWholeCharacter) {
  // In UTF-8 the é takes two bytes, so removing a single byte would leave a broken character after
  // the n.
  field->SetTextWithoutNotify("né");
  field->ActivateInputField();
  Key(input::Key::Backspace);
  EXPECT_EQ(field->GetText(), "n");
}

TEST_F(InputFieldTest, CaretIsDrawnWhileFocused) {
  world().Clock().unscaledTime = 0;  // the caret shows in the first half of each second
  field->SetTextWithoutNotify("12");
  Frame();
  size_t unfocused = renderer.rects.size();
  field->ActivateInputField();
  // 2 is the start of a second, inside the visible half; the one extra rectangle is the caret.
  world().Clock().unscaledTime = 2;
  Frame();
  EXPECT_EQ(renderer.rects.size(), unfocused + 1);
}

}  // namespace
}  // namespace uitest
