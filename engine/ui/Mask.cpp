/*
 * Registers the two clipping components so that data can name them.
 */
#include "engine/ui/Mask.h"

namespace eng::ui {

REGISTER_COMPONENT(RectMask2D)
REGISTER_COMPONENT(Mask)

}  // namespace eng::ui
