/*
 * Lays a shopper's goods on the checkout tray and turns taps on them into scans. SetMarketOrder
 * fills the tray and lists a marker for each product placed; Update and TapAt find the marker
 * under a screen point by ray cast, and its Selected leads to OnInteractedWithAMarketObject, which
 * takes the product off tray and list and reports its ID to the overlay, where menu picks arrive
 * too. The flag tappable_ outlives a single order, so cashier mode can be entered before or after
 * the tray is filled. OrderSequenceEnded shows the shopper's bag and then runs ClearTray, which
 * also works alone.
 */
#include "game/store/checkout/CashierMarketManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/input/InputState.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UISystem.h"
#include "game/core/GameManager.h"
#include "game/core/PhysicsLayers.h"
#include "game/customers/Customer.h"
#include "game/interaction/Outlinable.h"
#include "game/player/Player.h"
#include "game/services/AudioManager.h"
#include "game/store/ProductsShelf.h"
#include "game/store/checkout/CashierGameplayManager.h"
#include "game/store/checkout/CashierUIManager.h"
#include "game/store/checkout/TrayAccess.h"

namespace game {
REGISTER_COMPONENT(MarketProductObject)
REGISTER_COMPONENT(CashierMarketManager)

namespace tw = eng::tween;

namespace {
constexpr float kHoverScale = 1.12f;
// The tap area of a product that brings none: a little larger than the largest goods.
constexpr eng::Vec3 kTapAreaSize{0.15f, 0.17f, 0.15f};
// Half of the 0.17 height above, so the box stands on the product's origin instead of reaching as
// far below it as above.
constexpr float kTapAreaHeight = 0.085f;
}  // namespace

// ---- MarketProductObject ------------------------------------------------------------------------

void MarketProductObject::Fields(eng::FieldVisitor& v) { v("colliders", colliders)("outlinable", outlinable); }

ProductObject* MarketProductObject::Product() const { return tray_access::ProductOn(product_.Get()); }

// The component and at least one collider have to be enabled. A product laid out while the player
// is away has the first but not the second, so it waits untappable for PlayerEnteredCashierMode.
bool MarketProductObject::IsTappable() const {
  if (!enabled()) return false;
  for (auto& c : colliders)
    if (c && c->enabled()) return true;
  return false;
}

void MarketProductObject::Initialize(CashierMarketManager* manager, ProductObject* product) {
  _cashierMarketManager = manager;
  product_ = tray_access::ObjectOf(product);
  // Dead references go first, so a list holding nothing else counts as empty and gets a new tap
  // area. A second call on the same object finds the area made by the first and adds none.
  std::erase_if(colliders, [](auto& c) { return !c; });
  if (colliders.empty()) {
    eng::GameObject* area = world().CreateObject("TapArea", gameObject());
    // ProductAt casts against this layer alone, so a collider on another layer is not found by a
    // tap.
    area->SetLayer(layers::kIgnoreRaycast);
    area->transform()->SetLocalPosition({0, kTapAreaHeight, 0});
    auto* box = area->AddComponent<eng::physics::BoxCollider>();
    box->size = kTapAreaSize;
    // As a trigger the area blocks nothing that moves through it; the ray in ProductAt has to ask
    // for triggers to hit it.
    box->isTrigger = true;
    colliders.emplace_back(box);
  }
  if (!outlinable) {
    auto* o = gameObject()->AddComponent<Outlinable>();
    o->SetEnabled(false);
    outlinable = o;
  }
  if (Outlinable* o = outlinable.Get()) o->SetEnabled(true);
  SetEnabled(true);
}

// The enabled check keeps a product from being scanned twice: after its scan it still exists,
// flying to the bag, but Disable has run on it.
void MarketProductObject::Selected() {
  if (!enabled()) return;
  if (CashierMarketManager* m = _cashierMarketManager.Get()) m->OnInteractedWithAMarketObject(this);
}

void MarketProductObject::EnableColliders() {
  for (auto& c : colliders)
    if (c) c->SetEnabled(true);
}

void MarketProductObject::DisableColliders() {
  for (auto& c : colliders)
    if (c) c->SetEnabled(false);
}

void MarketProductObject::Disable() {
  DisableColliders();
  if (Outlinable* o = outlinable.Get()) o->SetEnabled(false);
  // ClearTray reads this flag too: it destroys listed products that are still enabled and leaves a
  // disabled one to its own end.
  SetEnabled(false);
}

// ---- CashierMarketManager -----------------------------------------------------------------------

void CashierMarketManager::Fields(eng::FieldVisitor& v) {
  v("cashierGameplayManager", cashierGameplayManager)("cashierTrayShelf", cashierTrayShelf)(
      "marketBagVisualTransform", marketBagVisualTransform)("tapDistance", tapDistance);
}

// Records where the tray rests before a sale has slid it; SetMarketOrder and SlideTray both
// measure from this position. Without a tray prepared_ stays false.
void CashierMarketManager::Awake() {
  if (ProductsShelf* tray = cashierTrayShelf.Get()) {
    tray_access::PrepareSlots(tray);
    _defaultTrayShelfLocalPosition = tray->transform()->localPosition();
    prepared_ = true;
  }
}

void CashierMarketManager::Initialize(CashierGameplayManager* manager) {
  cashierGameplayManager = manager;
  // Covers a desk that sets itself up before this component's Awake has run, when the rest
  // position would still be zero.
  if (!prepared_) Awake();
  if (eng::Transform* bag = marketBagVisualTransform.Get()) bag->gameObject()->SetActive(false);
}

// Each item ends in one of two ways: as a marked product on the tray, or in `unplaced`, which is
// reported to the overlay at the end. Without a customer or basket the products are made from the
// items' templates.
void CashierMarketManager::SetMarketOrder(const std::vector<CheckoutItem>& items, Customer* customer) {
  ProductsShelf* tray = cashierTrayShelf.Get();
  if (tray) {
    eng::Transform* t = tray->transform();
    // A slide left over from the previous sale would otherwise go on moving the tray after it is
    // put back at rest.
    tw::Tweens::Kill(t);
    t->SetLocalPosition(_defaultTrayShelfLocalPosition);
    t->gameObject()->SetActive(true);
  }
  if (eng::Transform* bag = marketBagVisualTransform.Get()) {
    tw::Tweens::Kill(bag);
    bag->SetLocalScale(eng::Vec3(0.1f));
    bag->gameObject()->SetActive(true);
    tw::Scale(bag, 1.f, 0.4f).SetEase(tw::Ease::OutBack);
  }
  ProductsShelf* basket = customer ? customer->BasketShelf() : nullptr;
  std::vector<std::string> unplaced;
  for (const CheckoutItem& item : items) {
    // The item is compared with this one product; the basket is not searched further for a match,
    // so its order matters.
    ProductObject* product = basket ? tray_access::TakeFirst(basket) : nullptr;
    eng::GameObject* fresh = nullptr;
    if (!product || tray_access::IdOf(product) != item.id) {
      // What the basket does not hold as this item is a fresh copy (a mismatch stays in it).
      product = nullptr;
      if (tray && !item.productTemplate.empty()) {
        eng::data::SpawnOptions o;
        o.parent = tray->gameObject();
        o.position = tray->transform()->position();
        o.rotation = eng::Quat(1, 0, 0, 0);
        fresh = eng::data::Spawn(world(), item.productTemplate, o);
        product = tray_access::ProductOn(fresh);
      }
    }
    // `fresh` is kept beside `product` for a template that spawns without a product on it:
    // `product` is null then, yet the spawned object still has to be destroyed. With no template
    // at all both are null and the item is just counted.
    if (!product || !tray || !tray_access::Put(tray, product)) {
      // Not left lying about: what the tray cannot take goes.
      if (eng::GameObject* go = product ? tray_access::ObjectOf(product) : fresh) world().Destroy(go);
      unplaced.push_back(item.id);
      continue;
    }
    eng::GameObject* go = tray_access::ObjectOf(product);
    go->transform()->SetLocalScale(eng::Vec3(ProductScale()));
    auto* marked = go->GetOrAddComponent<MarketProductObject>();
    marked->Initialize(this, product);
    // Taps stay off until the player serves; if the player already does, the call at the end of
    // this method turns them on.
    marked->DisableColliders();
    _marketProductObjects.emplace_back(marked);
  }
  if (customer) customer->HideMarketBasket();
  // An item the tray could not take is counted as scanned, so the sale can go on.
  if (!unplaced.empty()) {
    eng::Log::Warning("The checkout tray could not take " + std::to_string(unplaced.size()) +
                      " item(s); they are counted as scanned");
    // The overlay counts an ID only in the Selecting stage, and ShowMenuSelectPanel sets its count
    // back to 0, so both have to come before this. If no item fits, the last call here completes
    // the selection.
    CashierGameplayManager* m = cashierGameplayManager.Get();
    for (const std::string& id : unplaced)
      if (CashierUIManager* ui = m ? m->UIManager() : nullptr) ui->CashierMenuOptionSelected(id);
  }
  if (tappable_) PlayerEnteredCashierMode();
}

void CashierMarketManager::PlayerEnteredCashierMode() {
  tappable_ = true;
  for (auto& p : _marketProductObjects)
    if (p && p->enabled()) p->EnableColliders();
}

void CashierMarketManager::PlayerQuitedCashierMode() {
  tappable_ = false;
  // Update stops hovering once tappable_ is false, so a product still grown under the pointer has
  // to be shrunk here.
  Hover(nullptr);
  for (auto& p : _marketProductObjects)
    if (p) p->DisableColliders();
}

// The product leaves the tray before SlideTray, which looks for the first one remaining. The
// overlay is told last, because the final item sets off the next step of the sale.
void CashierMarketManager::OnInteractedWithAMarketObject(MarketProductObject* marked) {
  if (!marked || !marked->enabled()) return;
  ProductObject* product = marked->Product();
  eng::GameObject* go = marked->gameObject();
  if (hovered_.Get() == marked) Hover(nullptr);
  if (ProductsShelf* tray = cashierTrayShelf.Get()) tray_access::TakeOff(tray, product);
  std::erase_if(_marketProductObjects, [marked](auto& r) { return !r || r.Get() == marked; });
  const std::string id = tray_access::IdOf(product);
  marked->Disable();
  if (GameManager::HasInstance())
    if (AudioManager* audio = GameManager::Instance()->audioManager.Get()) audio->PlayBipAudio();
  // Into the bag on the counter, shrinking on the last stretch, then gone.
  eng::Transform* t = go->transform();
  // Ends a hover tween on the same transform, which would fight the shrinking below. That starts
  // after 0.32 s and takes 0.08 s, so it ends together with the 0.4 s flight.
  tw::Tweens::Kill(t);
  tw::Scale(t, 0.01f, 0.08f).SetDelay(0.32f);
  const eng::Vec3 bag = marketBagVisualTransform ? marketBagVisualTransform->position() : t->position();
  // A reference, not a pointer: the object may be destroyed during the flight, and the callback
  // then finds nothing to do.
  eng::Ref<eng::GameObject> flying(go);
  tw::Move(t, bag, 0.4f).OnComplete([flying] {
    if (eng::GameObject* g = flying.Get()) g->world().Destroy(g, 0.1f);
  });
  SlideTray();
  CashierGameplayManager* m = cashierGameplayManager.Get();
  if (CashierUIManager* ui = m ? m->UIManager() : nullptr) ui->CashierMenuOptionSelected(id);
}

void CashierMarketManager::SlideTray() {
  ProductsShelf* tray = cashierTrayShelf.Get();
  if (!tray) return;
  eng::Transform* t = tray->transform();
  // Measured from the rest position, not the current one, so repeated slides cannot add up to a
  // drift. With a spacing y of 0.1 and the first product in slot y 3, x ends 2 * 0.1 * 3 = 0.6
  // beyond rest. Scanning a product behind the first leaves the target as it was, and an empty
  // tray goes back to rest.
  eng::Vec3 to = _defaultTrayShelfLocalPosition;
  if (ProductObject* first = tray_access::First(tray))
    to.x += 2 * tray_access::SlotSpacing(tray).y * float(tray_access::SlotOf(first).y);
  tw::Tweens::Kill(t);
  tw::LocalMove(t, to, 0.2f);
}

void CashierMarketManager::OrderSequenceEnded(Customer* customer) {
  if (customer)
    if (CustomerMarketBag* bag = customer->MarketBag()) bag->Show();
  ClearTray();
}

// Leaves tappable_ alone: the player may stay at the desk between sales, and the next
// SetMarketOrder goes by it.
void CashierMarketManager::ClearTray() {
  Hover(nullptr);
  if (eng::Transform* bag = marketBagVisualTransform.Get()) {
    tw::Tweens::Kill(bag);
    bag->gameObject()->SetActive(false);
  }
  if (ProductsShelf* tray = cashierTrayShelf.Get()) {
    tray_access::DestroyAll(tray);
    tray->gameObject()->SetActive(false);
  }
  // Anything the tray did not hold any more (a product on its way to the bag goes by itself).
  for (auto& p : _marketProductObjects)
    if (p && p->enabled()) world().Destroy(p->gameObject());
  _marketProductObjects.clear();
}

// ---- taps ---------------------------------------------------------------------------------------

MarketProductObject* CashierMarketManager::ProductAt(eng::Vec2 px) const {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return nullptr;
  eng::Vec3 origin, dir;
  cam->ScreenPointToRay(px, eng::ui::UISystem::ScreenSize(), origin, dir);
  eng::physics::RaycastHit hit;
  if (!eng::physics::Physics::Raycast(origin, dir, tapDistance, eng::physics::Bit(layers::kIgnoreRaycast), &hit,
                                      eng::physics::QueryTriggers::Collide) ||
      !hit.collider)
    return nullptr;
  // The collider hit may sit on the TapArea child, while the marker is on the product above it.
  auto* marked = hit.collider->gameObject()->GetComponentInParent<MarketProductObject>();
  return marked && marked->IsTappable() ? marked : nullptr;
}

// Does not look whether the interface covers the point; Update checks that before calling.
bool CashierMarketManager::TapAt(eng::Vec2 screenPx) {
  if (!tappable_) return false;
  MarketProductObject* marked = ProductAt(screenPx);
  if (!marked) return false;
  marked->Selected();
  return true;
}

// Undoes the tray's scale, read from y alone: a tray at 0.5 gives 2, and a hovered product 2 *
// 1.12 = 2.24. A scale of 0 gives 1 instead of a division by zero.
float CashierMarketManager::ProductScale() const {
  const ProductsShelf* tray = cashierTrayShelf.Get();
  const float sy = tray ? tray->transform()->localScale().y : 1.f;
  return sy != 0 ? 1.f / sy : 1.f;
}

// The product under the pointer grows a little (its hop onto the tray is over by then).
void CashierMarketManager::Hover(MarketProductObject* product) {
  // Update calls this each frame, so without this return a resting pointer would start a new tween
  // every time.
  if (hovered_.Get() == product) return;
  // A scanned product is disabled and already shrinking into the bag, so it is not scaled back.
  if (MarketProductObject* old = hovered_.Get(); old && old->enabled())
    tw::Scale(old->transform(), ProductScale(), 0.08f);
  hovered_ = product;
  if (product) tw::Scale(product->transform(), ProductScale() * kHoverScale, 0.08f);
}

void CashierMarketManager::Update() {
  if (!tappable_ || _marketProductObjects.empty()) return;
  eng::input::InputState* in = PlayerInputState();
  if (!in) return;
  // The mouse is read here or as a finger below, never both: the finger loop takes the mouse's
  // finger only while touch is simulated, which this condition excludes. One press therefore scans
  // once.
  if (!in->CursorLocked() && !in->SimulateTouchWithMouse()) {
    const eng::Vec2 mouse = in->MousePosition();
    const bool overUI = eng::ui::UISystem::IsPointerOverUI(mouse);
    Hover(overUI ? nullptr : ProductAt(mouse));
    if (!overUI && in->GetMouseButtonDown(eng::input::MouseButton::Left)) TapAt(mouse);
  }
  for (const eng::input::Finger& f : in->Fingers())
    if (f.down && (f.id != eng::input::kMouseFingerId || in->SimulateTouchWithMouse()) &&
        !eng::ui::UISystem::IsPointerOverUI(f.position))
      TapAt(f.position);
}

}  // namespace game
