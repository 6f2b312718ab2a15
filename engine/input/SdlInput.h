#pragma once
#include <SDL_events.h>

#include "engine/input/InputState.h"

namespace eng::input {

// Translates one SDL event into InputState calls. windowW/windowH are the window size in the
// same units as SDL's mouse coordinates; they turn SDL's normalised (0..1) finger positions into
// pixels (a non-positive size falls back to input.ScreenWidth()/ScreenHeight()).
//   keyboard      by scancode; key repeats are ignored
//   mouse motion  position and xrel/yrel as the delta, so a locked (relative) cursor still turns
//                 the view; mouse events SDL synthesises from touches are ignored (the fingers
//                 themselves arrive as finger events)
//   wheel         vertical amount as the system reports it (fractional where available)
//   fingers       SDL finger events; fingers SDL synthesises from the mouse are ignored
//                 (InputState::SetSimulateTouchWithMouse does that job)
//   text input, window focus lost / app going to the background (releases everything held),
//   quit (InputState::RequestQuit)
// Everything else is ignored. Window resizes are not handled here: the platform layer calls
// InputState::SetScreenSize.
void ApplySdlEvent(const SDL_Event& event, InputState& input, int windowW, int windowH);

}  // namespace eng::input
