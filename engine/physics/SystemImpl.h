#pragma once
// Inside the physics system: the registry of enabled colliders, the bodies made from them and
// the trigger and contact pairs they are in. Only engine/physics includes this.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace eng {
class World;
}

namespace eng::physics {

// What one part of a body was built from; a difference means the body is made again.
struct PartSig {
  Collider* collider = nullptr;
  uint64_t shapeKey = 0;
  Mat4 rel{1};  // the collider's object in the body's frame (scale included)
  // For the cheap check of every frame (not compared by ==): the collider's FieldsKey, the
  // world scale of a part on the body's own object (its `rel` is that scale), and for a part on
  // a child the world poses `rel` was made from (while they stand, so does `rel`).
  uint64_t fieldsKey = 0;
  Vec3 scale{1};
  Mat4 world{1};
  Vec3 ownerPos{0};
  Quat ownerRot{1, 0, 0, 0};
  bool operator==(const PartSig& o) const;
};

// One body in the simulation: a Rigidbody's compound, one collider on its own, or a character.
struct Group {
  enum class Kind { Single, Compound, Character };
  Kind kind = Kind::Single;
  Object* key = nullptr;  // the Rigidbody (Compound) or the Collider
  uint64_t keyId = 0;     // the key's instance id: its place in every ordering
  Ref<Rigidbody> rb;      // Compound; for a Single, the Rigidbody it sits under (triggers)
  Ref<Collider> single;   // Single and Character
  Ref<GameObject> owner;  // whose Transform the body follows
  std::vector<Ref<Collider>> parts;
  std::vector<PartSig> sigs;
  BodyId body = kNoBody;
  Motion motion = Motion::Static;
  bool trigger = false;
  bool promoted = false;  // a static collider that moved: kinematic from then on
  bool concave = false;   // holds a triangle mesh
  int layer = 0;
  Vec3 velocity{0};  // before the last step (impact speeds)
  Vec3 pos{0};  // the owner's pose last given to or taken from the body
  Quat rot{1, 0, 0, 0};
  // Rigidbody settings last applied.
  float mass = -1, drag = -1, angularDrag = -1;
  int useGravity = -1, freeze = -1;
  // Character settings it was made with.
  float chRadius = 0, chHeight = 0, chStep = 0, chSlope = 0, chSkin = 0;

  // Statics never moved see no other statics in triggers.
  bool IsStaticLike() const { return kind == Kind::Single && motion == Motion::Static && !rb; }
};

struct SystemImpl {
  SystemImpl() = default;
  ~SystemImpl();
  SystemImpl(const SystemImpl&) = delete;
  SystemImpl& operator=(const SystemImpl&) = delete;

  // ---- state
  World* world = nullptr;
  int systemId = 0;
  std::weak_ptr<int> worldToken;  // lives as long as our system entry in the world
  std::unique_ptr<PhysicsWorld> sim;
  double accumulator = 0;
  bool queriesHitTriggers = false;
  int maxSubSteps = 4;
  // Settings kept while not installed (applied at Install).
  LayerSetup layers;
  Vec3 gravity{0, -9.81f, 0};

  std::vector<Ref<Collider>> colliders;  // registered (enabled, active); nulls compacted
  std::unordered_map<Collider*, size_t> registered;
  std::unordered_map<Object*, std::unique_ptr<Group>> groups;
  // The groups in the order they were made. Everything that walks the groups walks this list, and
  // pairs are ordered by instance ids: the simulation and its events never depend on where the
  // heap put an object (which changes from run to run).
  std::vector<Group*> ordered;
  std::unordered_map<BodyId, Group*> byBody;
  std::unordered_map<Collider*, Object*> groupOf;  // collider -> key of the group it is in
  bool dirty = true;
  bool inStep = false;

  struct TriggerPair {
    Ref<Collider> trigger;
    Object* otherKey = nullptr;
    Ref<Collider> other;
    uint64_t triggerId = 0, otherId = 0;  // the trigger's and the other key's instance ids
  };
  std::vector<TriggerPair> triggerPairs;  // sorted by (triggerId, otherId)
  // Scratch of EvaluatePairs, kept from step to step.
  std::vector<TriggerPair> triggerNow_, triggerMerged_;
  std::vector<size_t> triggerEnters_;
  std::vector<BodyId> inside_;
  struct ContactPair {
    Object* keyA = nullptr;
    Object* keyB = nullptr;
    uint64_t idA = 0, idB = 0;  // the keys' instance ids, idA < idB
    Ref<Collider> a, b;
    Vec3 point{0}, normal{0};  // normal from b towards a
  };
  std::vector<ContactPair> contactPairs;  // sorted by (idA, idB)
  std::vector<ContactPair> contactNow_, contactMerged_;
  std::vector<Contact> contacts_;
  std::vector<Ref<Component>> notified_;  // the receivers' components during one notification
  // Trigger and collision events waiting to be told, in the order they happened.
  struct Event {
    enum class Type { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };
    Type type;
    Ref<Collider> a, b;
    Vec3 point{0}, normal{0}, relVel{0};
  };
  std::vector<Event> events_;
  bool dispatching_ = false;

  static SystemImpl& Get();
  bool Installed() const { return sim != nullptr; }

  void Install(World& w);
  void Uninstall();

  // ---- registration (from the components)
  void ColliderOn(Collider* c);
  void ColliderOff(Collider* c);
  void RigidbodyChanged() { dirty = true; }
  // A Rigidbody leaves: its body goes now; its colliders turn static by the next query or step.
  void RigidbodyOff(Rigidbody* rb);
  // Brings bodies up to date with the components when something changed.
  void Flush() {
    if (dirty && sim) Reconcile();
  }
  // Bodies up to date with the components and their poses with their objects', once a frame
  // before the step: Reconcile when something was announced (dirty) or when the cheap check
  // finds a change nothing announced (Changed); Rigidbody settings written directly are applied
  // on the way. Allocation-free while nothing changes.
  void BringUpToDate();
  // A change Reconcile must see that nothing announced: fields written directly, a layer set on
  // an object, a part moved within its body, a collider whose object is being destroyed.
  bool Changed(Group& g);

  // ---- the frame
  void Update(float scaledDt);
  void Substep();
  void Reconcile();
  void SyncPoses();
  void WriteBack();
  void EvaluatePairs();

  // ---- groups
  Group* GroupOfKey(Object* key) const;
  Group* GroupOfBody(BodyId id) const;
  Group* GroupOfCollider(Collider* c) const;
  void Build(Group& g);
  void Destroy(Group& g);
  void ApplyRigidbody(Group& g, bool force);
  void SyncPose(Group& g);
  void DropPairsOf(Collider* c);
  void PrunePairs();
  void Queue(Event::Type t, Collider* a, Collider* b, Vec3 point = Vec3(0), Vec3 normal = Vec3(0),
             Vec3 relVel = Vec3(0));
  // Tells the waiting events to the components; an event told from inside one waits for the
  // outer loop.
  void Dispatch();
  Collider* PartCollider(const Group& g, int part) const;
  Collider* Representative(const Group& g, const Collider& near) const;

  // Scratch of Reconcile, kept to spare allocations.
  struct Want {
    Group::Kind kind;
    Object* key;
    Rigidbody* rb;
    Collider* single;
    int first, last;  // chain of parts in links_
  };
  struct Link {
    Collider* collider;
    int next;  // the next part of the same group
    Object* key;
    Group::Kind kind;
    Rigidbody* rb;
  };
  struct KeyEntry {
    uint64_t id;  // the key's instance id
    int firstLink;
    int want;  // index in wants_, -1 until made
  };
  std::vector<Want> wants_;
  std::vector<Link> links_;
  std::vector<KeyEntry> keys_;  // sorted by id
  std::vector<Group*> gone_;
  std::vector<PartSig> sigs_;
  KeyEntry* FindKey(uint64_t id);

  // ---- queries
  bool HitTriggers(QueryTriggers q) const;
  bool FillHit(const RayHit& h, RaycastHit& out) const;
};

// Where a collider's shapes go: its attached, enabled Rigidbody, or none.
Rigidbody* AttachedRigidbodyOf(const Collider& c);
// Owner pose helpers.
void PoseOf(const GameObject& g, Vec3& pos, Quat& rot);
bool SamePose(const Vec3& p0, const Quat& r0, const Vec3& p1, const Quat& r1);
// The part's shape in a frame given by `rel` (the collider's object in that frame).
ShapeDesc ShapeInFrame(const ShapeDesc& local, const Mat4& rel);

}  // namespace eng::physics
