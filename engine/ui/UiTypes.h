#pragma once
// Shared UI settings types. In data every enum is written by name ("WorldSpace",
// "MiddleCenter"; case does not matter) or by its number.
#include <span>
#include <string>

#include "engine/core/Fields.h"

namespace eng::ui {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
// Alignment of text in its rectangle and of children in a layout group.
enum class Alignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FillMethod { None, Horizontal, Vertical, Radial360 };
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
enum class ContentType { Standard, DecimalNumber, IntegerNumber };
enum class FitMode { Unconstrained, MinSize, PreferredSize };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
enum class MovementType { Clamped, Unrestricted };

// 0 = left, 0.5 = centre, 1 = right.
float AlignX(Alignment a);
// 0 = top, 0.5 = middle, 1 = bottom.
float AlignFromTop(Alignment a);

template <class E>
struct EnumName {
  const char* name;
  E value;
};
std::span<const EnumName<RenderMode>> EnumNames(RenderMode);
std::span<const EnumName<ScaleMode>> EnumNames(ScaleMode);
std::span<const EnumName<Alignment>> EnumNames(Alignment);
std::span<const EnumName<FillMethod>> EnumNames(FillMethod);
std::span<const EnumName<SliderDirection>> EnumNames(SliderDirection);
std::span<const EnumName<ContentType>> EnumNames(ContentType);
std::span<const EnumName<FitMode>> EnumNames(FitMode);
std::span<const EnumName<GridConstraint>> EnumNames(GridConstraint);
std::span<const EnumName<MovementType>> EnumNames(MovementType);

namespace detail {
bool SameName(std::string_view a, std::string_view b);  // case-insensitive
void WarnEnum(std::string_view value, std::string_view enumName);
}  // namespace detail

// Reads a name (the first table entry for a value is the name written back) or a number.
template <class E>
struct NamedEnumCodec {
  static void Read(FieldVisitor&, const Json& j, E& v) {
    auto names = EnumNames(E{});
    if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      for (auto& n : names)
        if (detail::SameName(s, n.name)) {
          v = n.value;
          return;
        }
      detail::WarnEnum(s, names.empty() ? "" : names[0].name);
    } else if (j.is_number_integer()) {
      int i = j.get<int>();
      for (auto& n : names)
        if (static_cast<int>(n.value) == i) {
          v = n.value;
          return;
        }
      detail::WarnEnum(j.dump(), names.empty() ? "" : names[0].name);
    }
  }
  static Json Write(FieldVisitor&, const E& v) {
    for (auto& n : EnumNames(E{}))
      if (n.value == v) return n.name;
    return static_cast<int>(v);
  }
};

}  // namespace eng::ui

namespace eng {
#define ENG_UI_NAMED_ENUM(E) \
  template <>                \
  struct FieldCodec<ui::E> : ui::NamedEnumCodec<ui::E> {};

ENG_UI_NAMED_ENUM(RenderMode)
ENG_UI_NAMED_ENUM(ScaleMode)
ENG_UI_NAMED_ENUM(Alignment)
ENG_UI_NAMED_ENUM(FillMethod)
ENG_UI_NAMED_ENUM(SliderDirection)
ENG_UI_NAMED_ENUM(ContentType)
ENG_UI_NAMED_ENUM(FitMode)
ENG_UI_NAMED_ENUM(GridConstraint)
ENG_UI_NAMED_ENUM(MovementType)
#undef ENG_UI_NAMED_ENUM
}  // namespace eng
