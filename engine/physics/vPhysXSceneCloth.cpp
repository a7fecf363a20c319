// The scene's cloths: made, stepped after the rigid bodies, written out, released.
#include "engine/physics/bullet/vPhysXCloth.h"
#include "engine/physics/bullet/vPhysXScene.h"
#include "engine/physics/vPhysXModule.h"

#include <algorithm>

NxCloth* vPhysXScene::CreateCloth(const NxClothDesc& desc) {
  if (!desc.isValid()) return nullptr;
  auto* cloth = new NxCloth();
  cloth->m_pImpl->scene = this;
  cloth->m_pImpl->Build(desc);
  // The receive buffers hold the cloth's vertices from the start.
  cloth->m_pImpl->WriteMeshData();
  cloth->userData = desc.userData;
  cloth->AddRef();
  m_cloths.push_back(cloth);
  return cloth;
}

void vPhysXScene::ReleaseCloth(NxCloth* cloth) {
  auto it = std::find(m_cloths.begin(), m_cloths.end(), cloth);
  if (it == m_cloths.end()) return;
  m_cloths.erase(it);
  NxClothImpl& impl = *cloth->m_pImpl;
  for (const NxClothImpl::Attachment& a : impl.attachments) --ClothParticlesOf(*a.actor);
  impl.attachments.clear();
  impl.body.reset();
  impl.scene = nullptr;
  cloth->m_bounds.SetInvalid();
  cloth->Release();
}

void vPhysXScene::StepCloths(float tickTime) {
  const btVector3 gravity = m_world->getGravity();
  // Cloths step a few at a time (see NxClothImpl::StepGroup). Each cloth's state lies
  // in a few places of its own: those of the cloths some places ahead are asked for,
  // stage by stage, while the current ones step.
  constexpr size_t kGroup = NxClothImpl::kStepGroup;
  const size_t n = m_cloths.size();
  NxClothImpl* group[kGroup];
  for (size_t i = 0; i < n; i += kGroup) {
    const size_t count = std::min(kGroup, n - i);
    for (size_t j = i; j < i + count; ++j) {
      if (j + 12 < n) __builtin_prefetch(m_cloths[j + 12]);
      if (j + 10 < n) m_cloths[j + 10]->m_pImpl->PrefetchFields();
      if (j + 7 < n) m_cloths[j + 7]->m_pImpl->PrefetchState();
      if (j + 4 < n) m_cloths[j + 4]->m_pImpl->PrefetchHolders();
      group[j - i] = m_cloths[j]->m_pImpl.get();
    }
    NxClothImpl::StepGroup(group, count, tickTime, gravity);
  }
}

void vPhysXScene::WriteClothResults() {
  // Particles change only in a step, which writes them out itself.
  for (NxCloth* c : m_cloths) {
    NxClothImpl& impl = *c->m_pImpl;
    if (!impl.meshWrittenByStep) impl.WriteMeshData();
    impl.meshWrittenByStep = false;
  }
}

namespace {
// Collects the actors of the broadphase's two trees that a cloth meets. Bodies whose
// bitmask is 0 live in a tree of their own, which is not walked: they meet nothing.
class ClothColliders : public btDbvt::ICollide {
 public:
  ClothColliders(const NxClothImpl& cloth, const vPhysXModule& module, const btVector3& lo, const btVector3& hi,
                 std::vector<btCollisionObject*>& out)
      : m_cloth(cloth), m_module(module), m_lo(lo), m_hi(hi), m_out(out) {}
  void Process(const btDbvtNode* leaf) override {
    const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    const auto* info = object ? static_cast<const vPhysXCollisionInfo*>(object->getUserPointer()) : nullptr;
    if (!info || info->kind != vPhysXCollisionInfo::ACTOR || !info->actor || info->mask == 0) return;
    // The tree's entries are wider than their bodies.
    if (!TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, m_lo, m_hi)) return;
    if (!object->hasContactResponse()) return;
    const int group = m_cloth.desc.collisionGroup;
    // The ship that gave a sail its group: the game hands a ship's bitmask to its sails.
    if (group > 0 && info->mask == (unsigned)group) return;
    if (!m_module.GetGroupCollisionFlag(group, info->group)) return;
    for (const NxClothImpl::Attachment& a : m_cloth.attachments)
      if (a.actor == info->actor) return;
    m_out.push_back(object);
  }

 private:
  const NxClothImpl& m_cloth;
  const vPhysXModule& m_module;
  btVector3 m_lo, m_hi;
  std::vector<btCollisionObject*>& m_out;
};
}  // namespace

void vPhysXScene::FindClothColliders(const NxClothImpl& cloth, const btVector3& lo, const btVector3& hi,
                                     std::vector<btCollisionObject*>& out) {
  ClothColliders collect(cloth, m_module, lo, hi, out);
  const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
  // Bullet's two trees, walked with one stack kept for every cloth.
  for (const btDbvt& tree : m_broadphase->m_sets)
    if (tree.m_root) tree.collideTVNoStackAlloc(tree.m_root, box, m_clothStack, collect);
}

void vPhysXScene::DetachClothsFrom(const NxActor* actor) {
  for (NxCloth* c : m_cloths) c->m_pImpl->DetachActor(actor);
}
