#include "engine/platform/App.h"

#include <SDL.h>
#include <unistd.h>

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
#include "engine/platform/LoadFailureScreen.h"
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
// The run's options and quit request, for the running world: put in place by its AppSession. A
// world with no session (a test's) has the defaults.
struct AppContext {
  AppOptions options;
  bool quit = false;
};
AppContext& S() { return Service<AppContext>(); }
template <class T>
T* Find() {
  World* w = World::Current();
  return w ? w->FindService<T>() : nullptr;
}

std::string DefaultDataDir(const std::string& app) {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / app).string();
  if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local/share" / app).string();
  return (fs::current_path() / ("." + app)).string();
}

bool WriteScreenshot(const std::string& path) {
  auto* r = Find<render::IRenderer>();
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

input::InputState* App::Input() { return Find<input::InputState>(); }
render::IRenderer* App::Renderer() { return Find<render::IRenderer>(); }
const AppOptions& App::Options() { return S().options; }
int64_t App::Frames() { return Time::frameCount(); }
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
  j["frames"] = Time::frameCount();
  j["gameTime"] = Time::time();
  j["prefs"] = PrefsJson();
  // How the saved game was found at opening.
  const data::SaveStatus& save = data::Prefs().Status();
  j["save"] = {{"status", data::SaveStatusName(save.kind)}, {"file", save.file}};
  if (!save.keptAs.empty()) j["save"]["keptAs"] = save.keptAs;
  if (!save.reason.empty()) j["save"]["reason"] = save.reason;
  // The controls a press would reach, with the paths an input script's "press" takes.
  Json ui = Json::array();
  if (ui::UISystem::Installed())
    for (auto& w : ui::UISystem::PressableWidgets())
      ui.push_back({{"path", w.path}, {"text", w.text}, {"rect", {w.rect.x, w.rect.y, w.rect.w, w.rect.h}}});
  j["ui"] = ui;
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
  std::unique_ptr<World> world;  // owns every service of the run, the renderer and input too
  input::InputState* input = nullptr;
  bool started = false, finished = false;
  bool contentFailed = false;
  // The last frame drawn waits to be shown until the next one is about to be drawn, so a
  // renderer that draws on other threads works on it while the game steps on (Frame).
  bool showPending = false;
};

AppSession::AppSession() : impl_(std::make_unique<Impl>()) {}
AppSession::~AppSession() {
  if (impl_->started && !impl_->finished) Finish();
}
World& AppSession::GetWorld() { return *impl_->world; }
bool AppSession::QuitRequested() const { return impl_->world && impl_->world->Service<AppContext>().quit; }
int AppSession::ExitCode() const { return impl_->exitCode; }

bool AppSession::Start(const AppOptions& opt, const AppHooks& hooks) {
  auto& m = *impl_;
  m.opt = opt;
  m.hooks = hooks;
  m.exitCode = 0;
  // The world first: every service of the run (log, clock, random source, saved game, content,
  // routines, tweens, systems) is the world's and goes with it.
  m.world = std::make_unique<World>();
  World& world = *m.world;  // the current world from here on (the newest)
  if (hooks.onWorld) hooks.onWorld(world);
  auto& s = world.Service<AppContext>();
  s.options = opt;
  // The options that need files are checked before anything else happens, so a refused run
  // leaves no trace: no store opened, no window. Its world (with the log file) goes at once.
  auto refuse = [&](int code) {
    m.exitCode = code;
    m.world.reset();
    return false;
  };
  if (!opt.logFile.empty() && !Log::SetFile(opt.logFile)) {
    Log::Error("--log " + opt.logFile + ": cannot be written");
    return refuse(kUsageExit);
  }
  std::vector<SetEntry> sets;
  for (auto& [k, v] : opt.sets) {
    std::string why;
    auto e = CheckSet(k, v, hooks.Rules(), &why);
    if (!e) {
      Log::Error(why);
      return refuse(kUsageExit);
    }
    sets.push_back(std::move(*e));
  }
  m.haveScript = !opt.inputFile.empty();
  if (m.haveScript && !m.script.LoadFile(opt.inputFile, nullptr)) return refuse(kUsageExit);  // logged line by line
  // Files written during or after the run: a folder that is not there would only show at the end.
  for (auto [option, file] : {std::pair{"--dump-state", &opt.dumpState}, std::pair{"--screenshot", &opt.screenshot}}) {
    if (file->empty()) continue;
    std::error_code ec;
    fs::path folder = fs::path(*file).parent_path();
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0) {
      Log::Error(std::string(option) + " " + *file + ": no folder to write it in (" + folder.string() + ")");
      return refuse(kUsageExit);
    }
  }
  Random::Seed(opt.seed);
  if (!opt.contentDir.empty()) data::Content::SetRoot(opt.contentDir);

  std::string dataDir = opt.dataDir.empty() ? DefaultDataDir(hooks.appFolderName) : opt.dataDir;
  data::SetPrefs(std::make_unique<data::SqlitePrefStore>(fs::path(dataDir) / hooks.storeFileName));
  for (auto& e : sets) {
    if (auto* i = std::get_if<int>(&e.value)) data::Prefs().SetInt(e.key, *i);
    else if (auto* f = std::get_if<float>(&e.value)) data::Prefs().SetFloat(e.key, *f);
    else data::Prefs().SetString(e.key, std::get<std::string>(e.value));
  }
  data::Prefs().Commit();

  m.fixedStep = opt.headless || !opt.screenshot.empty() || opt.seconds.has_value() || !opt.inputFile.empty();
  if (!opt.headless) {
    m.window = std::make_unique<platform::Window>();
    if (!m.window->Create(hooks.title, opt.width, opt.height)) {
      Log::Error("No window could be opened; run with --headless");
      m.window.reset();
      return refuse(2);
    }
    world.SetService(render::CreateGLRenderer());
    m.winW = m.window->DrawableWidth();
    m.winH = m.window->DrawableHeight();
  } else {
    world.SetService(render::CreateNullRenderer());
    m.winW = opt.width;
    m.winH = opt.height;
  }
  render::IRenderer* renderer = world.FindService<render::IRenderer>();
  m.input = &world.Service<input::InputState>();
  m.input->SetScreenSize(m.winW, m.winH);

  Routines::Install(world);
  tween::Tweens::Install(world);
  SceneManager::Install(world);
  Impl* mp = &m;
  RenderSystem::Install(world, renderer, [mp] { return Vec2i(mp->winW, mp->winH); });
  // The last frame is shown while the next is drawn, when the renderer says (after the work that
  // does not draw into the window), or else once this frame's drawing is done.
  auto show = [mp] {
    if (mp->showPending) mp->window->Swap();
    mp->showPending = false;
  };
  if (renderer && m.window) renderer->SetShowHook(show);
  world.AddSystem(Phase::Render, show, RenderSystem::kEndFrameOrder + 1);
  ui::UISystem::Install(world, renderer, m.input);
  physics::PhysicsSystem::Install(world);
  nav::NavSystem::Install(world);
  audio::Audio::Install(world, opt.headless);
  world.AddSystem(Phase::Input, [mp] {
    auto& in = *mp->input;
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
    // A level that cannot be loaded leaves its problem on screen, and that screen takes input.
    bool ready = mp->contentFailed || !mp->hooks.inputReady || mp->hooks.inputReady();
    if (mp->haveScript) mp->script.Apply(Time::unscaledTime(), in, ready);
    in.FinishEvents();
    if (in.QuitRequested()) S().quit = true;
  }, -1000);
  world.AddSystem(Phase::EndOfFrame, [] { data::Prefs().Commit(); }, 100);
  if (hooks.onStart) hooks.onStart(world, opt);
  SceneManager::LoadScene(hooks.firstScene);
  m.last = std::chrono::steady_clock::now();
  m.started = true;
  return true;
}

void AppSession::Frame() {
  auto& m = *impl_;
  World::Scope current(*m.world);
  auto& s = S();
  float dt = 1.f / 60.f;
  if (!m.fixedStep) {
    auto now = std::chrono::steady_clock::now();
    dt = std::min(0.1f, std::chrono::duration<float>(now - m.last).count());
    m.last = now;
  }
  m.world->Step(dt);
  const double now = Time::time();
  // A level that cannot be loaded ends a headless run one frame after it is known, so the game
  // has shown the problem (the state dump has it too).
  if (m.contentFailed && m.opt.headless) s.quit = true;
  if (!m.contentFailed)
    if (const SceneLoadFailure* f = SceneManager::LastFailure()) {
      m.contentFailed = true;
      if (m.exitCode == 0) m.exitCode = kContentExit;
      if (!m.opt.headless && SceneManager::ActiveSceneName().empty())
        ShowLoadFailureScreen(*m.world, m.hooks.title, f->Text());
    }
  // The pictures are read before the swap: afterwards the back buffer is undefined.
  if (m.haveScript)
    for (const std::string& shot : m.script.TakeShots()) {
      if (m.opt.headless) Log::Warning("An input script's shot needs a window; no picture of " + shot + " in headless mode");
      else if (!WriteScreenshot(shot)) m.exitCode = 3;
    }
  if (!m.opt.screenshot.empty() && !m.shotTaken && now + 1e-6 >= m.opt.ScreenshotTime()) {
    m.shotTaken = true;
    if (m.opt.headless) Log::Warning("--screenshot needs a window; no picture in headless mode");
    else if (!WriteScreenshot(m.opt.screenshot)) m.exitCode = 3;
    if (!m.opt.seconds) s.quit = true;
  }
  m.showPending = m.window != nullptr;
  if (m.opt.seconds && now + 1e-6 >= *m.opt.seconds) s.quit = true;
}

void AppSession::RunSeconds(double seconds) {
  World::Scope current(*impl_->world);
  double until = Time::time() + seconds;
  while (Time::time() + 1e-6 < until) Frame();
}

int AppSession::Finish() {
  auto& m = *impl_;
  if (!m.started || m.finished) return m.exitCode;
  m.finished = true;
  std::optional<World::Scope> current(std::in_place, *m.world);
  // The state as it was on the last frame; the saved values as they are after quitting.
  if (m.haveScript) m.script.ReportUnapplied();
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
  // The world takes its services with it: systems, routines, tweens, records, renderer, input,
  // the saved game (committed as it closes) and the log file. Then the window.
  current.reset();
  m.input = nullptr;
  m.world.reset();
  m.window.reset();
  return m.exitCode;
}

int App::Run(const AppOptions& opt, const AppHooks& hooks) {
  AppSession session;
  if (!session.Start(opt, hooks)) return session.ExitCode();
  while (!session.QuitRequested()) session.Frame();
  return session.Finish();
}

}  // namespace eng
