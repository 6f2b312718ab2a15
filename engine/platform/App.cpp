#include "engine/platform/App.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Content.h"
#include "engine/data/PrefStore.h"
#include "engine/data/SqlitePrefStore.h"
#include "engine/input/InputState.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/SdlInput.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/SceneManager.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UISystem.h"

namespace eng {
namespace fs = std::filesystem;

namespace {
struct AppState {
  AppOptions options;
  std::unique_ptr<input::InputState> input;
  std::unique_ptr<render::IRenderer> renderer;
  bool quit = false;
};
AppState& S() {
  static AppState s;
  return s;
}

bool ParseDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == 0 && !s.empty() && std::isfinite(out);
}

std::string DefaultDataDir(const std::string& app) {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / app).string();
  if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local/share" / app).string();
  return (fs::current_path() / ("." + app)).string();
}

void ApplySet(const std::string& keySpec, const std::string& value, const AppHooks& hooks) {
  auto& prefs = data::Prefs();
  std::string key = keySpec, type;
  if (auto colon = keySpec.rfind(':'); colon != std::string::npos) {
    key = keySpec.substr(0, colon);
    type = keySpec.substr(colon + 1);
  }
  if (type.empty() && hooks.keyType) type = hooks.keyType(key);
  if (type.empty()) {
    for (auto& [k, v] : prefs.All())
      if (k == key) type = data::TypeName(v);
  }
  double d = 0;
  bool numeric = ParseDouble(value, d);
  if (type.empty()) type = numeric ? (value.find_first_of(".eE") == std::string::npos ? "int" : "float") : "string";
  if (type == "int" && numeric) prefs.SetInt(key, int(d));
  else if (type == "float" && numeric) prefs.SetFloat(key, float(d));
  else if (type == "string") prefs.SetString(key, value);
  else Log::Error("--set " + keySpec + "=" + value + ": not a " + type);
}

bool WriteScreenshot(const std::string& path) {
  auto* r = S().renderer.get();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (!r || !r->ReadPixels(px, w, h)) {
    Log::Error("Screenshot failed: nothing rendered");
    return false;
  }
  if (!render::SavePng(path, w, h, px)) {
    Log::Error("Screenshot could not be written: " + path);
    return false;
  }
  Log::Info("Screenshot written: " + path);
  return true;
}
}  // namespace

AppOptions ParseCommandLine(int argc, char** argv) {
  AppOptions o;
  auto need = [&](int& i, const std::string& name) -> std::optional<std::string> {
    if (i + 1 >= argc) {
      o.errors.push_back(name + " needs a value");
      return std::nullopt;
    }
    return std::string(argv[++i]);
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    double d = 0;
    if (a == "--headless") o.headless = true;
    else if (a == "--mobile") o.mobile = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--seconds") {
      if (auto v = need(i, a)) {
        if (ParseDouble(*v, d) && d >= 0) o.seconds = d;
        else o.errors.push_back("--seconds wants a number of seconds: " + *v);
      }
    } else if (a == "--at") {
      if (auto v = need(i, a)) {
        if (ParseDouble(*v, d) && d >= 0) o.screenshotAt = d;
        else o.errors.push_back("--at wants a number of seconds: " + *v);
      }
    } else if (a == "--seed") {
      if (auto v = need(i, a)) {
        char* end = nullptr;
        unsigned long long s = std::strtoull(v->c_str(), &end, 10);
        if (end && *end == 0 && !v->empty()) o.seed = s;
        else o.errors.push_back("--seed wants a whole number: " + *v);
      }
    } else if (a == "--width" || a == "--height") {
      if (auto v = need(i, a)) {
        int n = std::atoi(v->c_str());
        if (n < 64 || n > 8192) o.errors.push_back(a + " out of range: " + *v);
        else (a == "--width" ? o.width : o.height) = n;
      }
    } else if (a == "--data-dir") {
      if (auto v = need(i, a)) o.dataDir = *v;
    } else if (a == "--content-dir") {
      if (auto v = need(i, a)) o.contentDir = *v;
    } else if (a == "--log") {
      if (auto v = need(i, a)) o.logFile = *v;
    } else if (a == "--screenshot") {
      if (auto v = need(i, a)) o.screenshot = *v;
    } else if (a == "--dump-state") {
      if (auto v = need(i, a)) o.dumpState = *v;
    } else if (a == "--input") {
      if (auto v = need(i, a)) o.inputFile = *v;
    } else if (a == "--set") {
      if (auto v = need(i, a)) {
        auto eq = v->find('=');
        if (eq == std::string::npos || eq == 0) o.errors.push_back("--set wants KEY=VALUE: " + *v);
        else o.sets.emplace_back(v->substr(0, eq), v->substr(eq + 1));
      }
    } else {
      o.errors.push_back("unknown option: " + a);
    }
  }
  return o;
}

std::string CommandLineHelp() {
  return "Options:\n"
         "  --headless            no window: null renderer, fixed 60 Hz steps, as fast as possible\n"
         "  --seconds N           run N seconds of game time, then quit\n"
         "  --data-dir DIR        where the saved game lives\n"
         "  --set KEY=VALUE       store a value before start (KEY:int=, KEY:float=, KEY:string= to choose)\n"
         "  --seed N              random seed (same seed and input replay the same game)\n"
         "  --input FILE          scripted input (keys, mouse, touches, widget presses)\n"
         "  --log FILE            also write the log to FILE\n"
         "  --screenshot FILE     save a PNG of the window ...\n"
         "  --at S                ... at S seconds of game time (default 3)\n"
         "  --dump-state FILE     write the game's state as JSON on exit\n"
         "  --mobile              touch controls\n"
         "  --width W --height H  window size\n"
         "  --content-dir DIR     content folder\n";
}

input::InputState* App::Input() { return S().input.get(); }
render::IRenderer* App::Renderer() { return S().renderer.get(); }
const AppOptions& App::Options() { return S().options; }
int64_t App::Frames() { return Time::frameCount; }
void App::RequestQuit() { S().quit = true; }

namespace {
Json PrefsJson() {
  Json prefs = Json::object();
  for (auto& [k, v] : data::Prefs().All()) {
    if (auto* i = std::get_if<int>(&v)) prefs[k] = *i;
    else if (auto* f = std::get_if<float>(&v)) prefs[k] = *f;
    else prefs[k] = std::get<std::string>(v);
  }
  return prefs;
}
}  // namespace

Json App::DumpState(const AppHooks& hooks) {
  Json j = Json::object();
  j["frames"] = Time::frameCount;
  j["gameTime"] = Time::time;
  j["prefs"] = PrefsJson();
  Json objects = Json::object();
  if (World* w = World::Current())
    for (auto& [type, n] : w->CountComponents()) objects[type] = n;
  j["objects"] = objects;
  if (hooks.dump) hooks.dump(j);
  return j;
}

struct AppSession::Impl {
  AppOptions opt;
  AppHooks hooks;
  std::unique_ptr<platform::Window> window;
  input::ScriptedInput script;
  bool haveScript = false;
  bool fixedStep = true;
  bool shotTaken = false;
  int exitCode = 0;
  int winW = 1280, winH = 720;
  std::chrono::steady_clock::time_point last;
  std::unique_ptr<World> world;
  bool started = false, finished = false;
};

AppSession::AppSession() : impl_(std::make_unique<Impl>()) {}
AppSession::~AppSession() {
  if (impl_->started && !impl_->finished) Finish();
}
World& AppSession::GetWorld() { return *impl_->world; }
bool AppSession::QuitRequested() const { return S().quit; }

bool AppSession::Start(const AppOptions& opt, const AppHooks& hooks) {
  auto& s = S();
  auto& m = *impl_;
  m.opt = opt;
  m.hooks = hooks;
  s.options = opt;
  s.quit = false;
  if (!opt.logFile.empty() && !Log::SetFile(opt.logFile)) Log::Error("Cannot open log file " + opt.logFile);
  Random::Seed(opt.seed);
  Time::Reset();
  if (!opt.contentDir.empty()) data::Content::SetRoot(opt.contentDir);

  std::string dataDir = opt.dataDir.empty() ? DefaultDataDir(hooks.appFolderName) : opt.dataDir;
  data::SetPrefs(std::make_unique<data::SqlitePrefStore>(fs::path(dataDir) / hooks.storeFileName));
  for (auto& [k, v] : opt.sets) ApplySet(k, v, hooks);
  data::Prefs().Commit();

  m.fixedStep = opt.headless || !opt.screenshot.empty() || opt.seconds.has_value() || !opt.inputFile.empty();
  if (!opt.headless) {
    m.window = std::make_unique<platform::Window>();
    if (!m.window->Create(hooks.title, opt.width, opt.height)) {
      Log::Error("No window could be opened; run with --headless");
      m.window.reset();
      return false;
    }
    s.renderer = render::CreateGLRenderer();
    m.winW = m.window->DrawableWidth();
    m.winH = m.window->DrawableHeight();
  } else {
    s.renderer = render::CreateNullRenderer();
    m.winW = opt.width;
    m.winH = opt.height;
  }
  s.input = std::make_unique<input::InputState>();
  s.input->SetScreenSize(m.winW, m.winH);
  if (!opt.inputFile.empty()) {
    std::string err;
    m.haveScript = true;
    if (!m.script.LoadFile(opt.inputFile, &err)) Log::Error("Input file: " + err);
  }

  m.world = std::make_unique<World>();
  World& world = *m.world;
  Routines::Install(world);
  tween::Tweens::Install(world);
  SceneManager::Install(world);
  Impl* mp = &m;
  RenderSystem::Install(world, s.renderer.get(), [mp] { return Vec2i(mp->winW, mp->winH); });
  ui::UISystem::Install(world, s.renderer.get(), s.input.get());
  physics::PhysicsSystem::Install(world);
  nav::NavSystem::Install(world);
  audio::Audio::Install(world, opt.headless);
  world.AddSystem(Phase::Input, [mp] {
    auto& s = S();
    auto& in = *s.input;
    in.BeginFrame();
    if (mp->window) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        // Going to the background (a phone app switched away, a minimised window) pauses.
        if (e.type == SDL_APP_DIDENTERBACKGROUND ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_MINIMIZED))
          World::Current()->Pause(true);
        if (e.type == SDL_APP_DIDENTERFOREGROUND ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_RESTORED))
          World::Current()->Pause(false);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          mp->winW = mp->window->DrawableWidth();
          mp->winH = mp->window->DrawableHeight();
          in.SetScreenSize(mp->winW, mp->winH);
        }
        input::ApplySdlEvent(e, in, mp->winW, mp->winH);
      }
      bool want = in.CursorLockRequested();
      if (want != mp->window->RelativeMouse()) mp->window->SetRelativeMouse(want);
      in.SetCursorLockActual(mp->window->RelativeMouse());
    }
    if (mp->haveScript) mp->script.Apply(Time::unscaledTime, in);
    in.FinishEvents();
    if (in.QuitRequested()) s.quit = true;
  }, -1000);
  world.AddSystem(Phase::EndOfFrame, [] { data::Prefs().Commit(); }, 100);
  if (hooks.onStart) hooks.onStart(world, opt);
  SceneManager::LoadScene(hooks.firstScene);
  m.last = std::chrono::steady_clock::now();
  m.started = true;
  return true;
}

void AppSession::Frame() {
  auto& s = S();
  auto& m = *impl_;
  float dt = 1.f / 60.f;
  if (!m.fixedStep) {
    auto now = std::chrono::steady_clock::now();
    dt = std::min(0.1f, std::chrono::duration<float>(now - m.last).count());
    m.last = now;
  }
  m.world->Step(dt);
  // The picture is read before the swap: afterwards the back buffer is undefined.
  if (!m.opt.screenshot.empty() && !m.shotTaken && Time::time + 1e-6 >= m.opt.screenshotAt) {
    m.shotTaken = true;
    if (m.opt.headless) Log::Warning("--screenshot needs a window; no picture in headless mode");
    else if (!WriteScreenshot(m.opt.screenshot)) m.exitCode = 3;
    if (!m.opt.seconds) s.quit = true;
  }
  if (m.window) m.window->Swap();
  if (m.opt.seconds && Time::time + 1e-6 >= *m.opt.seconds) s.quit = true;
}

void AppSession::RunSeconds(double seconds) {
  double until = Time::time + seconds;
  while (Time::time + 1e-6 < until) Frame();
}

int AppSession::Finish() {
  auto& s = S();
  auto& m = *impl_;
  if (!m.started || m.finished) return m.exitCode;
  m.finished = true;
  // The state as it was on the last frame; the saved values as they are after quitting.
  Json dump;
  if (!m.opt.dumpState.empty()) dump = App::DumpState(m.hooks);
  if (m.hooks.onQuit) m.hooks.onQuit();
  m.world->Quit();
  data::Prefs().Commit();
  if (!m.opt.dumpState.empty()) {
    dump["prefs"] = PrefsJson();
    std::ofstream out(m.opt.dumpState);
    out << dump.dump(2) << "\n";
    if (!out) {
      Log::Error("Cannot write the state dump " + m.opt.dumpState);
      m.exitCode = 4;
    }
  }
  audio::Audio::Uninstall();
  nav::NavSystem::Uninstall();
  physics::PhysicsSystem::Uninstall();
  ui::UISystem::Uninstall();
  RenderSystem::Uninstall();
  SceneManager::Uninstall();
  Routines::Clear();
  tween::Tweens::KillAll(false);
  m.world.reset();
  data::Prefs().Commit();
  data::SetPrefs(nullptr);  // closes the saved game
  s.renderer.reset();
  m.window.reset();
  s.input.reset();
  if (!m.opt.logFile.empty()) Log::SetFile("");
  return m.exitCode;
}

int App::Run(const AppOptions& opt, const AppHooks& hooks) {
  AppSession session;
  if (!session.Start(opt, hooks)) return 2;
  while (!session.QuitRequested()) session.Frame();
  return session.Finish();
}

}  // namespace eng
