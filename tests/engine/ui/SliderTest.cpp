/*
 * Checks how a slider turns pointer positions into values and values into fill and handle
 * positions. The fixture builds a track with a fill and a handle, each inside a stretched area,
 * and logs the values reported by onValueChanged. Tests press, drag or set the value, then compare
 * the slider's value, the rectangles or the log. The log matters as much as the value, since
 * clamping, rounding and unchanged values decide whether an event is sent.
 */
#include "engine/ui/Slider.h"

#include "UiTestSupport.h"

namespace uitest {
namespace {

// A 400-unit track centred on screen (760..1160 px at 1920x1080) with a fill and a handle.
class SliderTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas("HUD");
    Image* track = Panel(canvas->gameObject(), "Volume", {0, 0}, {400, 40});
    RectTransform* fillArea = Rect(track->gameObject(), "Fill Area", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    // The fill has no size of its own, so any extent seen in the tests comes from the slider
    // driving it.
    fill = Rect(fillArea->gameObject(), "Fill", {0, 0}, {0, 0});
    fill->gameObject()->AddComponent<Image>();
    RectTransform* handleArea = Rect(track->gameObject(), "Handle Slide Area", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    handle = Rect(handleArea->gameObject(), "Handle", {0, 0}, {20, 0});
    handle->gameObject()->AddComponent<Image>();
    slider = track->gameObject()->AddComponent<Slider>();
    slider->fillRect = Ref<RectTransform>(fill);
    slider->handleRect = Ref<RectTransform>(handle);
    sub = slider->onValueChanged.Subscribe([this](float v) { values.push_back(v); });
  }
  Canvas* canvas = nullptr;
  RectTransform* fill = nullptr;
  RectTransform* handle = nullptr;
  Slider* slider = nullptr;
  std::vector<float> values;
  Event<float>::Subscription sub;
};

TEST_F(SliderTest, PressJumpsAndDragFollowsClampedToTheEnds) {
  MouseDown({860, 540});  // a quarter along
  EXPECT_NEAR(slider->Value(), 0.25f, 1e-4f);
  // (1060 - 760) / 400 = 0.75; the change in y has no effect on a horizontal track.
  MouseMove({1060, 545});
  EXPECT_NEAR(slider->Value(), 0.75f, 1e-4f);
  MouseMove({1500, 300});  // past the end, off the track
  EXPECT_FLOAT_EQ(slider->Value(), 1.f);
  MouseMove({100, 540});
  EXPECT_FLOAT_EQ(slider->Value(), 0.f);
  MouseUp({100, 540});
  MouseMove({1000, 540});  // no button held: nothing changes
  EXPECT_FLOAT_EQ(slider->Value(), 0.f);
  // One event each for 0.25, 0.75, 1 and 0; the release and the later move add none.
  EXPECT_EQ(values.size(), 4u);
}

TEST_F(SliderTest, FillAndHandleFollowTheValue) {
  slider->SetValue(0.3f);
  Frame();
  // 0.3 of the 400 px track is 120, which is also how far the handle's centre lies from the left
  // end at 760.
  ExpectRect(fill->ScreenRect(), 760, 520, 120, 40);
  render::Rect h = handle->ScreenRect();
  EXPECT_NEAR(h.x + h.w * 0.5f, 880, 1e-3f);
}

TEST_F(SliderTest, WholeNumbersRangeAndQuietSetter) {
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  // A third of the way along gives 0.33 * 10 = 3.3, rounded to 3.
  MouseDown({760 + 400 * 0.33f, 540});
  EXPECT_FLOAT_EQ(slider->Value(), 3.f);
  MouseUp({760 + 400 * 0.33f, 540});
  slider->SetValueWithoutNotify(7.4f);
  // 7.4 is rounded here too, but the log below shows that no event was sent for it.
  EXPECT_FLOAT_EQ(slider->Value(), 7.f);
  slider->SetRange(0, 5);  // clamps, notifying
  EXPECT_FLOAT_EQ(slider->Value(), 5.f);
  EXPECT_EQ(values, (std::vector<float>{3.f, 5.f}));
  slider->SetValue(5.f);  // unchanged: no event
  EXPECT_EQ(values.size(), 2u);
}

TEST_F(SliderTest, ReversedAndVerticalDirections) {
  slider->direction = SliderDirection::RightToLeft;
  // The point is 0.25 from the left end, so 0.75 from the right, where this direction starts.
  Click({860, 540});
  EXPECT_NEAR(slider->Value(), 0.75f, 1e-4f);
  // Turn the track upright: 40 wide, 400 high (y 340..740 px).
  slider->GetComponent<RectTransform>()->sizeDelta = {40, 400};
  slider->direction = SliderDirection::BottomToTop;
  Click({960, 640});  // a quarter up from the bottom
  EXPECT_NEAR(slider->Value(), 0.25f, 1e-4f);
  slider->direction = SliderDirection::TopToBottom;
  // The same point measured from the top: (640 - 340) / 400 = 0.75.
  Click({960, 640});
  EXPECT_NEAR(slider->Value(), 0.75f, 1e-4f);
}

TEST_F(SliderTest, FingerDragAndDisabledSlider) {
  Frame([&] { input.OnFingerDown(4, {760, 540}); });
  Frame([&] { input.OnFingerMove(4, {960, 540}); });
  EXPECT_NEAR(slider->Value(), 0.5f, 1e-4f);
  // The finger is lifted first, so the click below tests the disabled slider and not a drag still
  // in progress.
  Frame([&] { input.OnFingerUp(4, {960, 540}); });
  slider->interactable = false;
  // On an enabled slider this point would give (1100 - 760) / 400 = 0.85.
  Click({1100, 540});
  EXPECT_NEAR(slider->Value(), 0.5f, 1e-4f);
}

TEST_F(SliderTest, ValueFromDataCallsReceiveTheValue) {
  // Created before the read because TestReader looks references up at once, not after loading.
  GameObject* target = world().CreateObject("Target");
  Read(slider, Json::parse(R"({"minValue": 0, "maxValue": 1, "value": 0.5,
       "onValueChanged": [{"target": "Target", "type": "GameObject", "method": "SetActive"}]})"));
  // Read only visits the fields, so the load step has to be called by hand.
  slider->OnLoaded();
  EXPECT_FLOAT_EQ(slider->Value(), 0.5f);
  slider->SetValue(0);  // the value (0) is the argument: the target is switched off
  EXPECT_FALSE(target->activeSelf());
}

}  // namespace
}  // namespace uitest
