#pragma once

namespace eng::render {

// Call after creating an OpenGL context. In AddressSanitizer builds it keeps the GL driver
// modules now loaded (Mesa's *_dri.so) in memory until the process ends: a driver unloaded when
// its context closes takes its globals with it, and LeakSanitizer then reports every block
// those globals held as leaked, from an unnamed module. Elsewhere it does nothing.
void KeepDriverLoaded();

}  // namespace eng::render
