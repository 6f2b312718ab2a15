/*
 * Fills in the hooks through which the engine's loop runs this game. The start hook sets up
 * physics layers and applies the debug switches, the input hook holds input back until the game
 * leaves its loading state, and the dump hook collects the state of each game system into one JSON
 * object. The hooks look up the game manager and the world at each call, because neither is
 * certain to exist while the boot scene runs.
 */
#include "game/GameApp.h"

#include "engine/data/Prefab.h"
#include "game/characters/CharacterDump.h"
#include "game/customers/CustomersDump.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/scene/SceneRender.h"
#include "game/core/BootManager.h"
#include "game/core/GameManager.h"
#include "game/ui/SaveNotice.h"
#include "game/core/PhysicsLayers.h"
#include "game/core/SaveKeys.h"
#include "game/core/SingletonComponent.h"
#include "game/interaction/InteractionDump.h"
#include "game/laptop/LaptopOrderManager.h"
#include "game/store/PackSaveManager.h"
#include "game/player/Player.h"
#include "game/store/StoreDump.h"
#include "game/store/checkout/CheckoutDump.h"

namespace game {

eng::AppHooks MakeAppHooks() {
  eng::AppHooks h;
  h.title = "Flushmart";
  h.firstScene = "Boot";
  h.appFolderName = "flushmart";
  h.storeFileName = "prefs.db";
  h.keyType = [](const std::string& key) { return KnownKeyType(key); };
  h.debugSwitches = {{"people-demo", "a crowd walks into the shop and queues, for looking at people"},
                     {"checkout-demo", "shoppers with goods keep queueing at the checkout, for serving by hand"},
                     {"laptop", "the laptop window opens once the shop is up, for looking at its pages"},
                     {"game-clock", "the wall clock runs with the game's time, so deliveries come at the same "
                                    "moment of an input file in a window as headless"},
                     {"per-pixel-shading", "every surface lit per pixel: the reference look, far slower"}};
  // The hooks capture nothing, so they stay valid after MakeAppHooks has returned.
  h.onStart = [](eng::World& world, const eng::AppOptions& o) {
    layers::InstallPhysicsLayers();
    // The replacement clock starts from the real time of day at launch and is then driven by game
    // time.
    if (o.Debug("game-clock")) world.Clock().wallClock = std::make_shared<eng::GameTimeClock>(std::chrono::system_clock::now());
    eng::RenderSystem::SetPerPixelShading(o.Debug("per-pixel-shading"));
  };
  // Input counts from the moment the level is up (the boot stage and the loading take none).
  h.inputReady = [] {
    // HasInstance() has to be asked first: during boot there may be no manager, and that counts as
    // not ready.
    return GameManager::HasInstance() && GameManager::Instance()->GetGameState() != GameState::Loading;
  };
  h.dump = [](eng::Json& j) {
    // Without a manager there is no state to name, so the dump reports "Boot".
    if (GameManager::HasInstance()) j["gameState"] = GameStateName(GameManager::Instance()->GetGameState());
    else j["gameState"] = "Boot";
    // The notice about the saved game on screen, if any.
    j["saveNotice"] = eng::Json();
    // The key was set to null just above, so it is present in the dump even when there is no
    // world, no notice or an empty one.
    if (eng::World* w = eng::World::Current())
      if (auto* notice = w->FindObjectOfType<SaveNotice>(); notice && !notice->Shown().empty())
        j["saveNotice"] = notice->Shown();
    // The boot stage: how far the bar is, and what went wrong if the shop cannot be loaded.
    if (eng::World* w = eng::World::Current())
      if (auto* loading = w->FindObjectOfType<UILoading>())
        j["loading"] = {{"progress", loading->Progress()},
                        {"problem", loading->Problem().empty() ? eng::Json() : eng::Json(loading->Problem())}};
    DumpPlayer(j);
    // Interaction data is nested inside the player's object, so DumpPlayer has to run first;
    // without a player object this part is left out.
    if (j["player"].is_object()) DumpInteraction(j["player"]);
    DumpCharacters(j);
    DumpCustomers(j);
    DumpShelves(j);
    DumpCatalog(j);
    DumpCheckout(j);
    DumpOrders(j);
    DumpPacks(j);
  };
  return h;
}

}  // namespace game
