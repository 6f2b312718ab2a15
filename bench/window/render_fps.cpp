// Frames per second of the game in a real window: the level with people walking and queueing
// in view (the people demo turned up to --people), at a fixed 60 Hz game step so every run
// shows the same frames. Prints the frame rate over the timed part, the median and slowest
// frames, and what an average frame drew (draw calls, triangles) and cost in CPU time, over all
// threads and thread by thread (the main thread, each of the software rasteriser's threads):
// steadier than wall time on a busy machine, and what tells whether an idle two-core machine
// would keep up.
//
//   LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/render_fps --people 30
//
// Options: --people N (0: the empty shop from the player's view), --seconds S of game time
// timed, --warmup S of game time first (people arriving), --width W --height H of the window,
// --screenshot FILE at the end of the timed part, --stocked: every shelf of the shop full.
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/App.h"
#include "engine/render/Renderer.h"
#include "game/GameApp.h"
#include "game/characters/PeopleDemo.h"
#include "game/core/GameManager.h"
#include "game/customers/Customer.h"

namespace {

using bench::InGameplay;
using bench::TempDir;

using Clock = std::chrono::steady_clock;

// CPU seconds of every thread of the process so far (the software rasteriser's included).
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// CPU seconds so far of each thread of the process by its name; threads of the same name (Mesa
// names its rasteriser threads "llvmpipe-0", "llvmpipe-1", ...) are added up, and the main thread
// is called "main".
std::map<std::string, double> ThreadCpuSeconds() {
  std::map<std::string, double> out;
  const long ticks = sysconf(_SC_CLK_TCK);
  DIR* d = opendir("/proc/self/task");
  if (!d || ticks <= 0) {
    if (d) closedir(d);
    return out;
  }
  const std::string self = std::to_string(getpid());
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const std::string task = std::string("/proc/self/task/") + e->d_name;
    std::ifstream statFile(task + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    // The fields after the name, from the third (the state) on: utime and stime are 14 and 15.
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int k = 3; k <= 15 && rest >> field; ++k) {
      if (k == 14) utime = std::atof(field.c_str());
      if (k == 15) stime = std::atof(field.c_str());
    }
    std::string name;
    std::getline(std::ifstream(task + "/comm"), name);
    if (e->d_name == self) name = "main";
    out[name] += (utime + stime) / double(ticks);
  }
  closedir(d);
  return out;
}

struct Args {
  int people = 30;
  double seconds = 20, warmup = -1;
  int width = 1280, height = 720;
  std::string screenshot;
  bool stocked = false;
  bool ok = true;
};

Args Parse(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    if (k == "--stocked") {
      a.stocked = true;
      continue;
    }
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) {
      a.ok = false;
      break;
    }
    if (k == "--people") a.people = std::max(0, std::atoi(v));
    else if (k == "--seconds") a.seconds = std::max(0.1, std::atof(v));
    else if (k == "--warmup") a.warmup = std::max(0.0, std::atof(v));
    else if (k == "--width") a.width = std::clamp(std::atoi(v), 64, 8192);
    else if (k == "--height") a.height = std::clamp(std::atoi(v), 64, 8192);
    else if (k == "--screenshot") a.screenshot = v;
    else {
      a.ok = false;
      break;
    }
    ++i;
  }
  if (a.warmup < 0) a.warmup = a.people > 0 ? 12 : 2;
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  const Args args = Parse(argc, argv);
  if (!args.ok) {
    std::fprintf(stderr,
                 "usage: render_fps [--people N] [--seconds S] [--warmup S] [--width W] [--height H] "
                 "[--screenshot FILE] [--stocked]\n");
    return 64;
  }
  TempDir dir("render-fps");
  eng::AppOptions o;
  o.dataDir = dir.path.string();
  o.width = args.width;
  o.height = args.height;
  o.sets = {{"IsTutorialCompleted", "1"}};
  if (args.people > 0) o.debug = {"people-demo"};
  // A time limit makes the game step at a fixed 1/60 s; this program ends the run itself.
  o.seconds = 1e9;
  eng::AppHooks hooks = game::MakeAppHooks();
  hooks.onWorld = [](eng::World&) { eng::Log::SetConsole(false); };  // the figures, not the log
  if (args.stocked) {
    eng::AppOptions first = o;
    first.headless = true;
    for (auto& set : bench::FullShelves(first, hooks)) o.sets.push_back(set);
  }
  eng::AppSession s;
  if (!s.Start(o, hooks)) {
    std::fprintf(stderr, "render_fps: the game did not start (is there a display?)\n");
    return 2;
  }
  for (int i = 0; i < 2000 && !InGameplay(); ++i) s.Frame();
  eng::World& w = s.GetWorld();
  if (args.people > 0) {
    auto* demo = w.FindObjectOfType<game::PeopleDemo>();
    if (!demo || !demo->IsOn()) {
      std::fprintf(stderr, "render_fps: no people demo in the level\n");
      return 2;
    }
    demo->count = args.people;
    demo->spawnEvery = 0.3f;
  }
  s.RunSeconds(args.warmup);

  eng::render::IRenderer* r = eng::App::Renderer();
  const int frames = std::max(1, int(args.seconds * 60 + 0.5));
  std::vector<double> ms;
  ms.reserve(size_t(frames));
  double drawCalls = 0, triangles = 0;
  const auto start = Clock::now();
  const double cpu0 = CpuSeconds();
  const std::map<std::string, double> threads0 = ThreadCpuSeconds();
  for (int f = 0; f < frames; ++f) {
    const auto t0 = Clock::now();
    s.Frame();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    const eng::render::FrameStats st = r->LastFrameStats();
    drawCalls += st.drawCalls;
    triangles += double(st.triangles);
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = CpuSeconds() - cpu0;
  std::map<std::string, double> threads = ThreadCpuSeconds();
  for (auto& [name, seconds] : threads) {
    auto before = threads0.find(name);
    if (before != threads0.end()) seconds -= before->second;
  }
  const size_t people = w.FindObjectsOfType<game::Customer>().size();
  if (!args.screenshot.empty()) {
    std::vector<uint8_t> px;
    int pw = 0, ph = 0;
    // The last frame is still in the back buffer only until the next swap: draw one more and
    // read it before swapping.
    s.GetWorld().Step(1.f / 60.f);
    if (r->ReadPixels(px, pw, ph)) eng::render::SavePng(args.screenshot, pw, ph, px);
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf("window %dx%d, %zu people, %d frames over %.1f s of game time\n", args.width, args.height, people,
              frames, args.seconds);
  std::printf("fps %.1f  frame ms median %.2f  p95 %.2f  max %.2f\n", double(frames) / wall,
              sorted[sorted.size() / 2], sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)],
              sorted.back());
  std::printf("draw calls %.0f  triangles %.0f  cpu ms %.2f (all threads)  (per frame)\n", drawCalls / frames,
              triangles / frames, cpu / frames * 1e3);
  std::printf("cpu ms per frame by thread:");
  for (const auto& [name, seconds] : threads)
    if (seconds * 1e3 / frames >= 0.05) std::printf("  %s %.2f", name.c_str(), seconds / frames * 1e3);
  std::printf("\n");
  s.Finish();
  return 0;
}
