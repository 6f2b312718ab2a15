#pragma once
// Colour markup in log texts: "<color=#FFEB04>text</color>" (also #RRGGBBAA). The log keeps the
// markup for its sinks; what people read gets it either stripped (files, pipes) or as terminal
// colour (a console that is a terminal).
#include <string>
#include <string_view>

namespace eng {

// The text without its colour tags. Anything that is not a well-formed tag stays as written.
std::string StripColorMarkup(std::string_view text);
// The text with its colour tags as 24-bit terminal colour codes; the colour ends with its tag
// (an inner colour gives way to the outer one) and is reset at the end of the text.
std::string ColorMarkupToTerminal(std::string_view text);

}  // namespace eng
