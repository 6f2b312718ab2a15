// Flushmart: the command line.
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/physics/Layers.h"
#include "engine/data/Prefab.h"
#include "engine/platform/App.h"
#include "game/GameApp.h"

int main(int argc, char** argv) {
  eng::AppOptions opt = eng::ParseCommandLine(argc, argv);
  if (opt.help) {
    std::printf("flushmart: run a small shop.\n%s", eng::CommandLineHelp().c_str());
    return 0;
  }
  if (!opt.errors.empty()) {
    for (auto& e : opt.errors) std::fprintf(stderr, "flushmart: %s\n", e.c_str());
    std::fprintf(stderr, "%s", eng::CommandLineHelp().c_str());
    return 64;
  }
  return eng::App::Run(opt, game::MakeAppHooks());
}
