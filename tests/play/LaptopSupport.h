#pragma once
// The shop with its laptop, played through the game's own input and widgets: the player walks up
// to the laptop and uses it, presses the window's buttons by their paths; a wall clock that runs
// with the game (and can be moved on, as real time passes while the game is closed).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "AimSupport.h"
#include "PlayFixture.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/JsonDoc.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "game/core/DataManager.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/laptop/Laptop.h"
#include "game/laptop/LaptopOrderManager.h"
#include "game/laptop/LaptopOrderUIManager.h"
#include "game/laptop/LaptopProductShop.h"
#include "game/laptop/LaptopUIManager.h"
#include "game/core/LevelController.h"
#include "game/interaction/HoldableObject.h"
#include "game/interaction/PlayerInterarctionManager.h"
#include "game/interaction/PlayerObjectHoldManager.h"
#include "game/interaction/PlayerProductsPackManager.h"
#include "game/player/Player.h"
#include "game/store/PackSaveManager.h"
#include "game/store/ProductObject.h"
#include "game/store/ProductsPack.h"
#include "game/store/ProductsShelf.h"

namespace laptop {

inline const std::string kWindow = "UIManager/GamePlay/LaptopWindow";
inline const std::string kScreen = kWindow + "/Window/Body/Group/Screen";
inline const std::string kGoods = kScreen + "/Pages/GroceryPanel";
inline const std::string kBuy = kGoods + "/Cart/BuyButton";
inline const std::string kClear = kGoods + "/Cart/ClearButton";
inline const std::string kExit = kScreen + "/TopBar/ExitButton";
inline const std::string kCategories = kScreen + "/Categories";
inline std::string AddButton(const std::string& productId) {
  return kGoods + "/Offers/Content/" + productId + "/Default/AddButton";
}

// The wall clock of a test: it runs with the game's unscaled time from `start`, and Advance
// moves it on (time passing with the game closed, or a long wait skipped).
class PlayClock : public eng::IClock {
 public:
  explicit PlayClock(std::chrono::system_clock::time_point start) : start_(start) {}
  std::chrono::system_clock::time_point UtcNow() const override {
    return start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::duration<double>(eng::Time::unscaledTime() + skipped_));
  }
  void Advance(double seconds) { skipped_ += seconds; }

 private:
  std::chrono::system_clock::time_point start_;
  double skipped_ = 0;
};

inline std::chrono::system_clock::time_point Noon() {
  using namespace std::chrono;
  return system_clock::time_point(sys_days{year{2025} / month{6} / day{14}} + hours{12});
}

// Runs `child` in a forked process that says each step it has committed with `step()`, and kills
// it (SIGKILL) wherever it is once `steps` were said. False when the child stopped or ended by
// itself before that (the test fails then).
inline bool KillAfter(int steps, const std::function<void(const std::function<void()>& step)>& child) {
  int done[2];
  if (::pipe(done) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::close(done[0]);
    child([fd = done[1]] {
      const char one = 1;
      if (::write(fd, &one, 1) != 1) ::_exit(5);
    });
    ::_exit(0);
  }
  ::close(done[1]);
  int got = 0;
  for (char c; got < steps && ::read(done[0], &c, 1) == 1;) ++got;
  ::kill(pid, SIGKILL);
  ::close(done[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return got == steps && WIFSIGNALED(status);
}

// A game session of the child's own, quiet on the console.
inline bool StartQuiet(eng::AppSession& s, const eng::AppOptions& o) {
  auto hooks = game::MakeAppHooks();
  hooks.onWorld = [](eng::World&) { eng::Log::SetConsole(false); };
  return s.Start(o, hooks);
}

}  // namespace laptop

class ShopPlay : public PlayFixture {
 protected:
  // Boots to play with the test's wall clock starting at `start`.
  void Start(eng::AppOptions o, std::chrono::system_clock::time_point start = laptop::Noon()) {
    clock = std::make_shared<laptop::PlayClock>(start);
    BootToPlay(o, 0.5, [this] { eng::Time::SetClock(clock); });
    player = game::Player::Current();
    ASSERT_NE(player, nullptr);
    orders = game::LaptopOrderManager::Instance();
    ASSERT_NE(orders, nullptr);
    window = game::LaptopUIManager::Instance();
    ASSERT_NE(window, nullptr);
  }
  eng::AppOptions ShopOptions(bool tutorialDone = true) const {
    auto o = Options();
    if (tutorialDone) o.sets.push_back({"IsTutorialCompleted", "1"});
    return o;
  }
  eng::GameObject* Find(const std::string& path) const { return session->GetWorld().Find(path); }

  // Walks the player to the laptop, looks at it and presses E, as a player would.
  void UseLaptop() {
    eng::GameObject* stand = Find("Store/LaptopCorner/LaptopStandPoint");
    eng::GameObject* laptop = Find("Store/LaptopCorner/LaptopDesk/Laptop");
    ASSERT_TRUE(stand && laptop);
    aim::Pose(player, stand->transform()->position(), 90, 0);
    Frames(3);
    float yaw = 0, pitch = 0;
    aim::Facing(player, laptop->transform()->position() + eng::Vec3(0, 0.15f, 0), yaw, pitch);
    aim::Pose(player, stand->transform()->position(), yaw, pitch);
    Frames(3);
    Tap(eng::input::Key::E);
    Frames(2);
    ASSERT_TRUE(window->IsOpen()) << "the laptop did not open";
  }
  // Presses a widget by its path through the pointer, as an input script's "press" does; false
  // (with the reason in the log) when the press reached nothing.
  bool Press(const std::string& path) {
    const int before = log().Count("UI: press");
    eng::App::Input()->QueueWidgetPress(path);
    Frame();
    return log().Count("UI: press") == before;
  }
  eng::ui::Button* ButtonAt(const std::string& path) const {
    eng::GameObject* go = Find(path);
    return go ? go->GetComponent<eng::ui::Button>() : nullptr;
  }
  bool Interactable(const std::string& path) const {
    auto* b = ButtonAt(path);
    return b && b->IsInteractable();
  }
  game::LaptopProductShopUIManager* Shop() const { return window->ProductShop(); }
  static game::ProductData* Product(const std::string& id) {
    return game::GlobalCatalogManager::Instance()->FindProduct(id);
  }
  static eng::Json SavedOrders() {
    auto doc = eng::data::ReadJsonDocument(eng::data::Prefs(), game::LaptopOrderManager::kOrdersKey);
    return doc ? *doc : eng::Json();
  }
  // The path of an order's tracking element (in the window while it is open, else in the HUD).
  std::string OrderElement(const std::string& orderId) const {
    game::LaptopOrderUIManager* list = window->orderPage.Get();
    const std::string base = list && list->IsDocked() ? laptop::kScreen + "/OrdersDock/Slot" : laptop::kWindow + "/HudOrders";
    return base + "/OrderList/Scroll/Items/" + orderId;
  }
  template <class F>
  bool PlayUntil(F done, double seconds) {
    const double until = eng::Time::time() + seconds;
    while (eng::Time::time() < until) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  // The packs lying about (not held): product packs at the top of the world, oldest first.
  std::vector<eng::GameObject*> PacksAbout() const {
    std::vector<eng::GameObject*> out;
    for (eng::GameObject* root : session->GetWorld().Roots())
      if (!root->IsDestroying() && root->activeInHierarchy() && root->GetComponent<game::ProductsPack>())
        out.push_back(root);
    return out;
  }
  static game::PackSaveManager* PackSave() { return game::PackSaveManager::Instance(); }
  game::PlayerObjectHoldManager* Hold() const {
    return player->GetComponentInChildren<game::PlayerObjectHoldManager>(true);
  }
  game::PlayerProductsPackManager* Packs() const {
    return player->GetComponentInChildren<game::PlayerProductsPackManager>(true);
  }
  game::PlayerInterarctionManager* Aim() const {
    return player->GetComponentInChildren<game::PlayerInterarctionManager>(true);
  }
  // Stands at `from` (on the floor) and looks at `look` (a few frames for the view to follow).
  void StandAndLook(eng::Vec3 from, eng::Vec3 look) {
    aim::Pose(player, from, 0, 0);
    Frames(2);
    float yaw = 0, pitch = 0;
    aim::Facing(player, look, yaw, pitch);
    aim::Pose(player, from, yaw, pitch);
    Frames(3);
  }
  // Picks up a pack lying about: stands a metre off it, looks at it, presses E.
  void PickUp(eng::GameObject* pack) {
    const eng::Vec3 at = pack->transform()->position();
    eng::Vec3 away = player->transform()->position() - at;
    away.y = 0;
    if (glm::length(away) < 0.1f) away = eng::Vec3(1, 0, 0);
    StandAndLook(eng::Vec3(at.x, 0, at.z) + glm::normalize(away) * 1.2f, at + eng::Vec3(0, 0.1f, 0));
    Tap(eng::input::Key::E);
    Frames(2);
  }
  // A board of the level's roll or soap shelves by its index among the level's shelves of that
  // kind (in registry order).
  game::ProductsShelf* Board(game::ProductTypes type, int index) const {
    int n = 0;
    for (auto& s : game::LevelController::Current()->productsShelves)
      if (s && s->RequiredProductType == type && s->gameObject()->name().rfind("Shelf ", 0) == 0 && n++ == index)
        return s.Get();
    return nullptr;
  }
  // Stands two metres in front of a shelf board and aims at the space just above it (from there
  // the view passes under the board above).
  void AimAt(game::ProductsShelf* shelf) {
    eng::Transform* t = shelf->transform();
    const eng::Vec3 front = t->position() + t->forward() * 2.0f;
    StandAndLook(eng::Vec3(front.x, 0, front.z), t->position() + eng::Vec3(0, 0.15f, 0));
  }
  // Fills the cart with these goods and buys it (the window must be open); true when bought.
  bool Buy(const std::vector<std::string>& productIds) {
    for (auto& id : productIds)
      if (!Press(laptop::AddButton(id))) return false;
    return Press(laptop::kBuy);
  }

  std::shared_ptr<laptop::PlayClock> clock;
  game::Player* player = nullptr;
  game::LaptopOrderManager* orders = nullptr;
  game::LaptopUIManager* window = nullptr;
};
