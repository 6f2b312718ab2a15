/*
 * Holds the spelling tables that turn the UI's enum settings into names and back, with the small
 * helpers around them. NamedEnumCodec picks a table through the EnumNames overload for its enum,
 * compares names with SameName, and calls WarnEnum when nothing matches. Tables are searched from
 * the front, so their order matters: the first entry for a value is the spelling written out, and
 * a table's very first entry is the example quoted in a warning. AlignX and AlignFromTop need no
 * table and work on the enum's number.
 */
#include "engine/ui/UiTypes.h"

#include <cctype>

#include "engine/core/Log.h"

namespace eng::ui {
namespace {
using RM = RenderMode;
// The short names after the three full ones are for reading only: "Camera" loads as
// ScreenSpaceCamera and is written back as "ScreenSpaceCamera". Put new aliases after the full
// name, or saved data changes its spelling.
constexpr EnumName<RenderMode> kRenderModes[] = {
    {"ScreenSpaceOverlay", RM::ScreenSpaceOverlay}, {"ScreenSpaceCamera", RM::ScreenSpaceCamera},
    {"WorldSpace", RM::WorldSpace}, {"Overlay", RM::ScreenSpaceOverlay}, {"Camera", RM::ScreenSpaceCamera},
    {"World", RM::WorldSpace}};
constexpr EnumName<ScaleMode> kScaleModes[] = {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                                               {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}};
using AL = Alignment;
// Several aliases may share a value: "Top" and "TopCenter" both load as UpperCenter and are
// written back as "UpperCenter".
constexpr EnumName<Alignment> kAlignments[] = {
    {"UpperLeft", AL::UpperLeft},     {"UpperCenter", AL::UpperCenter},   {"UpperRight", AL::UpperRight},
    {"MiddleLeft", AL::MiddleLeft},   {"MiddleCenter", AL::MiddleCenter}, {"MiddleRight", AL::MiddleRight},
    {"LowerLeft", AL::LowerLeft},     {"LowerCenter", AL::LowerCenter},   {"LowerRight", AL::LowerRight},
    {"TopLeft", AL::UpperLeft},       {"Top", AL::UpperCenter},           {"TopRight", AL::UpperRight},
    {"Left", AL::MiddleLeft},         {"Center", AL::MiddleCenter},       {"Middle", AL::MiddleCenter},
    {"Right", AL::MiddleRight},       {"BottomLeft", AL::LowerLeft},      {"Bottom", AL::LowerCenter},
    {"BottomRight", AL::LowerRight},  {"TopCenter", AL::UpperCenter},     {"BottomCenter", AL::LowerCenter}};
constexpr EnumName<FillMethod> kFillMethods[] = {{"None", FillMethod::None},
                                                 {"Horizontal", FillMethod::Horizontal},
                                                 {"Vertical", FillMethod::Vertical},
                                                 {"Radial360", FillMethod::Radial360},
                                                 {"Radial", FillMethod::Radial360}};
using SD = SliderDirection;
constexpr EnumName<SliderDirection> kDirections[] = {{"LeftToRight", SD::LeftToRight},
                                                     {"RightToLeft", SD::RightToLeft},
                                                     {"BottomToTop", SD::BottomToTop},
                                                     {"TopToBottom", SD::TopToBottom}};
constexpr EnumName<ContentType> kContentTypes[] = {{"Standard", ContentType::Standard},
                                                   {"DecimalNumber", ContentType::DecimalNumber},
                                                   {"IntegerNumber", ContentType::IntegerNumber},
                                                   {"Decimal", ContentType::DecimalNumber},
                                                   {"Integer", ContentType::IntegerNumber}};
constexpr EnumName<FitMode> kFitModes[] = {{"Unconstrained", FitMode::Unconstrained},
                                           {"MinSize", FitMode::MinSize},
                                           {"PreferredSize", FitMode::PreferredSize},
                                           {"Preferred", FitMode::PreferredSize}};
constexpr EnumName<GridConstraint> kConstraints[] = {{"Flexible", GridConstraint::Flexible},
                                                     {"FixedColumnCount", GridConstraint::FixedColumnCount},
                                                     {"FixedRowCount", GridConstraint::FixedRowCount}};
// "Elastic" is accepted in data but becomes Clamped, so it is written back as "Clamped" and the
// difference is lost.
constexpr EnumName<MovementType> kMovementTypes[] = {{"Clamped", MovementType::Clamped},
                                                     {"Unrestricted", MovementType::Unrestricted},
                                                     {"Elastic", MovementType::Clamped}};
}  // namespace

// The argument only selects the overload; its value is ignored, so the codec can pass E{}. The
// span views a table that lives as long as the program.
std::span<const EnumName<RenderMode>> EnumNames(RenderMode) { return kRenderModes; }
std::span<const EnumName<ScaleMode>> EnumNames(ScaleMode) { return kScaleModes; }
std::span<const EnumName<Alignment>> EnumNames(Alignment) { return kAlignments; }
std::span<const EnumName<FillMethod>> EnumNames(FillMethod) { return kFillMethods; }
std::span<const EnumName<SliderDirection>> EnumNames(SliderDirection) { return kDirections; }
std::span<const EnumName<ContentType>> EnumNames(ContentType) { return kContentTypes; }
std::span<const EnumName<FitMode>> EnumNames(FitMode) { return kFitModes; }
std::span<const EnumName<GridConstraint>> EnumNames(GridConstraint) { return kConstraints; }
std::span<const EnumName<MovementType>> EnumNames(MovementType) { return kMovementTypes; }

// Relies on the enum listing three columns per row: MiddleRight is 5, 5 % 3 = 2, giving 1.
// Reordering Alignment breaks this and AlignFromTop.
float AlignX(Alignment a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
// The row is the whole part of the division: MiddleRight is 5, 5 / 3 = 1, giving 0.5.
float AlignFromTop(Alignment a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

namespace detail {
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The cast to unsigned char is required, since std::tolower is undefined for negative values and
  // char may be signed.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
// Only logs. The codec leaves its target untouched on a mismatch, so the field keeps the value it
// had before the read.
void WarnEnum(std::string_view value, std::string_view enumName) {
  Log::Warning("UI: unknown value " + std::string(value) + " (like " + std::string(enumName) + "); kept the default");
}
}  // namespace detail

}  // namespace eng::ui
