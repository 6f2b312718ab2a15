// Flushmart: the command line.
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/platform/App.h"
#include "game/GameApp.h"

int main(int argc, char** argv) {
  const eng::AppHooks hooks = game::MakeAppHooks();
  eng::AppOptions opt = eng::ParseCommandLine(argc, argv, hooks.Rules());
  // Help is tested before errors, so a command line with both prints the help and exits 0.
  if (opt.help) {
    std::printf("flushmart: run a small shop.\n%s", eng::CommandLineHelp(hooks.Rules()).c_str());
    return 0;
  }
  // One bad option is enough to stop before App::Run, once every error is logged.
  if (!opt.errors.empty()) {
    for (auto& e : opt.errors) eng::Log::Error(e);
    return eng::kUsageExit;
  }
  return eng::App::Run(opt, hooks);
}
