// Cloth: descriptions, the soft body behind a cloth, its attachments, constraints,
// pushes and receive buffers.
#include "engine/physics/NxCloth.h"

#include "engine/physics/bullet/vPhysXCloth.h"
#include "engine/physics/bullet/vPhysXScene.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletSoftBody/btSoftBodyInternals.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// One NaN or infinite component fails the whole vector.
bool Finite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// NaN fails isfinite, so it is refused as well.
bool InUnit(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; }

btVector3 ToBt(const VisVector_cl& v) { return vPhysXScene::ToBt(v); }
VisVector_cl ToVis(const btVector3& v) { return vPhysXScene::ToVis(v); }

// The shape's world pose is its actor's pose times the shape's local pose.
btTransform ShapePose(const NxShape& shape) {
  const btTransform local(vPhysXScene::ToBt(shape.getLocalOrientation()), ToBt(shape.getLocalPosition()));
  return vPhysXScene::ActorPoseOf(shape.getActor()) * local;
}

// Distance from a point (in the shape's frame) to the shape, 0 inside.
btScalar ShapeDistance(const NxShape& shape, const btVector3& p) {
  // Per axis, the distance is how far the point lies outside the box, and 0 inside. For p =
  // (3,0,0) and a box from -1 to 1, d = (2,0,0) and the result is 2.
  auto boxDistance = [&p](const btVector3& lo, const btVector3& hi) {
    btVector3 d(0, 0, 0);
    for (int i = 0; i < 3; ++i) d[i] = std::max({lo[i] - p[i], btScalar(0), p[i] - hi[i]});
    return d.length();
  };
  switch (shape.getType()) {
    case NX_SHAPE_SPHERE:
      return std::max(btScalar(0), p.length() - shape.getRadius());
    case NX_SHAPE_CAPSULE:
    case NX_SHAPE_CAPSULE_Y: {
      // NX_SHAPE_CAPSULE lies along z and NX_SHAPE_CAPSULE_Y along y. The point is clamped onto
      // the segment: height 2, radius 0.5 and p = (0,0,3) give onAxis z = 1 and a distance of 2 -
      // 0.5 = 1.5.
      const int axis = shape.getType() == NX_SHAPE_CAPSULE ? 2 : 1;
      btVector3 onAxis(0, 0, 0);
      const btScalar half = shape.getHeight() * 0.5f;
      onAxis[axis] = std::clamp(p[axis], -half, half);
      return std::max(btScalar(0), (p - onAxis).length() - shape.getRadius());
    }
    case NX_SHAPE_CONVEX: {
      VisBoundingBox_cl box;
      // A convex shape is measured by the box around its points, so a point inside that box but
      // outside the hull counts as distance 0.
      for (const VisVector_cl& q : shape.getPoints()) box.ExpandToInclude(q);
      // With no points the distance is huge, so attachToShape never picks this shape: d < best
      // fails against the same BT_LARGE_FLOAT.
      if (!box.IsValid()) return BT_LARGE_FLOAT;
      return boxDistance(ToBt(box.m_vMin), ToBt(box.m_vMax));
    }
    case NX_SHAPE_BOX:
      break;
  }
  // Boxes reach here; the dimensions are half extents, and absolute() keeps a negative one from
  // turning the box inside out.
  const btVector3 h = ToBt(shape.getDimensions()).absolute();
  return boxDistance(-h, h);
}

}  // namespace

// ---- descriptions ------------------------------------------------------------------

bool NxMeshData::isValid() const {
  // A vertex buffer needs a count pointer and a stride of at least three floats (12 bytes).
  if (verticesPosBegin && (!numVerticesPtr || verticesPosByteStride < 12)) return false;
  if (verticesNormalBegin && (!numVerticesPtr || verticesNormalByteStride < 12)) return false;
  // The smallest index stride is 2 bytes for 16-bit indices, otherwise 4.
  const unsigned index = (flags & NX_MDF_16_BIT_INDICES) ? 2u : 4u;
  if (indicesBegin && (!numIndicesPtr || indicesByteStride < index)) return false;
  if (parentIndicesBegin && (!numParentIndicesPtr || parentIndicesByteStride < index)) return false;
  return true;
}

bool NxClothDesc::isValid() const {
  if (!clothMesh || !Finite(globalPosition)) return false;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (!std::isfinite(globalOrientation(r, c))) return false;
  // NaN fails each >= or > comparison; thickness may be 0 but density must be above 0.
  if (!(thickness >= 0.0f) || !std::isfinite(thickness) || !(density > 0.0f) || !std::isfinite(density)) return false;
  if (!InUnit(bendingStiffness) || !InUnit(stretchingStiffness) || !InUnit(dampingCoefficient) || !InUnit(friction))
    return false;
  if (!(collisionResponseCoefficient >= 0.0f) || !(attachmentResponseCoefficient >= 0.0f)) return false;
  // At least one solver iteration; a grid spacing below 0.01 (or NaN) is refused.
  if (solverIterations < 1 || !(relativeGridSpacing >= 0.01f)) return false;
  if (!Finite(externalAcceleration) || !Finite(windAcceleration)) return false;
  return meshData.isValid();
}

// ---- the soft body ------------------------------------------------------------------

void NxClothImpl::Build(const NxClothDesc& d) {
  // The description is copied, but its name pointer is dropped and the text kept in the cloth's
  // own string, so the caller's buffer need not outlive Build.
  desc = d;
  desc.name = nullptr;
  name = d.name ? d.name : "";
  mesh = d.clothMesh;
  const NxClothMesh& m = *mesh;
  const btTransform pose(vPhysXScene::ToBt(d.globalOrientation), ToBt(d.globalPosition));
  // One particle per welded vertex: source vertices that GetWeldedIndex maps together share a
  // node.
  const int count = (int)m.GetWeldedVertexCount();
  std::vector<btVector3> x((size_t)count);
  // Mesh positions are placed in the world by the description's pose.
  for (int i = 0; i < count; ++i) x[(size_t)i] = pose * ToBt(m.GetWeldedPosition((uint32_t)i));
  // These starting masses of 1 are replaced by setTotalMass below.
  std::vector<btScalar> masses((size_t)count, 1.0f);
  body = std::make_unique<btSoftBody>(&worldInfo, count, x.data(), masses.data());
  btSoftBody& sb = *body;
  // Links along the edges, faces for mass and normals; a triangle whose corners were
  // welded together has no face.
  const std::vector<uint32_t>& tris = m.GetTriangles();
  btScalar area = 0;
  // The t + 2 bound ignores a trailing partial triangle.
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    const int a = (int)m.GetWeldedIndex(tris[t]), b = (int)m.GetWeldedIndex(tris[t + 1]),
              c = (int)m.GetWeldedIndex(tris[t + 2]);
    if (a == b || b == c || a == c) continue;
    const int corners[3] = {a, b, c};
    for (int e = 0; e < 3; ++e) {
      const int p = corners[e], q = corners[(e + 1) % 3];
      // checkLink keeps a shared edge to one link: two triangles on an edge add it once.
      if (!sb.checkLink(p, q)) sb.appendLink(p, q);
    }
    sb.appendFace(a, b, c);
    // Half the cross product's length is the triangle's area, summed for the mass below.
    area += btScalar(0.5) * (x[(size_t)b] - x[(size_t)a]).cross(x[(size_t)c] - x[(size_t)a]).length();
  }
  // Bending links get their own material, so their stiffness is set apart from material 0, which
  // holds stretching.
  bending = sb.appendMaterial();
  // Distance 2 links each node to the nodes two edges away; these are the bending links.
  if (d.flags & (NX_CLF_BENDING | NX_CLF_BENDING_ORTHO)) sb.generateBendingConstraints(2, bending);
  // Density is mass per unit of area; a cloth without area still weighs something.
  const btScalar mass = std::max(btScalar(d.density) * area, btScalar(1e-3) * count);
  // With area, Bullet spreads the mass by face area; without it, evenly.
  sb.setTotalMass(mass, area > 0);
  nodeMass.resize((size_t)count);
  // Each particle's own mass is kept, so detaching restores what attaching set to 0.
  for (int i = 0; i < count; ++i) nodeMass[(size_t)i] = sb.getMass(i);
  sb.getCollisionShape()->setMargin(std::max(d.thickness, 0.001f));
  coefficients.assign((size_t)count, NxClothConstrainCoefficients());
  constrainPositions.assign((size_t)count, btVector3(0, 0, 0));
  // No particle is constrained until setConstrainCoefficients.
  constrained.assign((size_t)count, 0);
  pendingForces.assign((size_t)count, btVector3(0, 0, 0));
  pos.resize((size_t)count);
  prev.resize((size_t)count);
  vel.resize((size_t)count);
  nrm.resize((size_t)count);
  invMass.resize((size_t)count);
  // invMass mirrors the nodes' m_im; SetMass keeps the two equal.
  for (int i = 0; i < count; ++i) invMass[(size_t)i] = sb.m_nodes[i].m_im;
  faces.clear();
  for (int i = 0; i < sb.m_faces.size(); ++i)
    for (int k = 0; k < 3; ++k) faces.push_back((int)(sb.m_faces[i].m_n[k] - &sb.m_nodes[0]));
  // The scene's copies must be filled before ApplySettings, whose UpdateConstants writes them back
  // into the nodes; the second sync picks up the normals updateNormals computes.
  SyncFromNodes();
  ApplySettings();
  sb.updateNormals();
  SyncFromNodes();
  UpdateBounds();
}

void NxClothImpl::UpdateBounds() {
  // bounds points at the handle's m_bounds, so the handle sees the box at once.
  bounds->SetInvalid();
  for (const btVector3& p : pos) bounds->ExpandToInclude(ToVis(p));
}

void NxClothImpl::SetMass(int node, btScalar mass) {
  body->setMass(node, mass);
  // Mass 0 gives inverse mass 0, which holds the particle still against forces.
  invMass[(size_t)node] = body->m_nodes[node].m_im;
}

void NxClothImpl::UpdateConstants() {
  btSoftBody& sb = *body;
  // Bullet's constants come from the nodes, so the scene's copies go in first.
  SyncNodes();
  sb.updateConstants();
  links.clear();
  for (int i = 0; i < sb.m_links.size(); ++i) {
    const btSoftBody::Link& l = sb.m_links[i];
    // A link whose two ends both have inverse mass 0 (both held) has c0 = 0. It is left out so
    // SolveLink never divides by it.
    if (l.m_c0 > 0)
      links.push_back({(int)(l.m_n[0] - &sb.m_nodes[0]), (int)(l.m_n[1] - &sb.m_nodes[0]), l.m_c0, l.m_c1});
  }
}

void NxClothImpl::SyncNodes() {
  for (int i = 0, count = body->m_nodes.size(); i < count; ++i) {
    btSoftBody::Node& node = body->m_nodes[i];
    // pos, prev, vel and nrm are the scene's working copies; every Bullet call that reads or
    // writes nodes is wrapped in SyncNodes and SyncFromNodes.
    node.m_x = pos[(size_t)i];
    node.m_q = prev[(size_t)i];
    node.m_v = vel[(size_t)i];
    node.m_n = nrm[(size_t)i];
  }
}

void NxClothImpl::SyncFromNodes() {
  for (int i = 0, count = body->m_nodes.size(); i < count; ++i) {
    const btSoftBody::Node& node = body->m_nodes[i];
    pos[(size_t)i] = node.m_x;
    prev[(size_t)i] = node.m_q;
    vel[(size_t)i] = node.m_v;
    nrm[(size_t)i] = node.m_n;
  }
}

void NxClothImpl::ApplySettings() {
  // Setters may call this before Build; then only the description holds the values.
  if (!body) return;
  btSoftBody& sb = *body;
  sb.m_materials[0]->m_kLST = desc.stretchingStiffness;
  if (bending) bending->m_kLST = desc.bendingStiffness;
  // Iterations are kept within 1..255.
  sb.m_cfg.piterations = (int)std::clamp(desc.solverIterations, 1u, 255u);
  sb.m_cfg.kDF = std::clamp(desc.friction, 0.0f, 1.0f);
  ApplyCollisionFlag();
  // Refreshing the constants carries a changed stiffness into the links' c0.
  UpdateConstants();
}

void NxClothImpl::ApplyCollisionFlag() {
  // 0 turns off all collision; SDF_RS lets rigid bodies push the cloth.
  body->m_cfg.collisions = (desc.flags & NX_CLF_DISABLE_COLLISION) ? 0 : (int)btSoftBody::fCollision::SDF_RS;
}

int NxClothImpl::NodeOf(unsigned vertex) const {
  // Vertices past the mesh give -1; callers must check before indexing.
  return vertex < mesh->GetSourceVertexCount() ? (int)mesh->GetWeldedIndex(vertex) : -1;
}

namespace {
// Whether Bullet's constraint pass would do no more than its position solve of the links
// (no clusters, anchors or contacts; no velocity or drift passes): then the scene does
// that itself, with Bullet's own arithmetic in Bullet's order, without the profiler
// samples and the cluster buffers Bullet makes and frees at every call.
bool LinksOnly(const btSoftBody& sb) {
  // Velocity or drift passes need Bullet's full solver.
  if (sb.m_cfg.viterations > 0 || sb.m_cfg.diterations > 0) return false;
  if (sb.m_clusters.size() || sb.m_anchors.size() || sb.m_deformableAnchors.size() || sb.m_rcontacts.size() ||
      sb.m_scontacts.size())
    return false;
  // Any solver entry Bullet does not list rejects the shortcut.
  for (int i = 0; i < sb.m_cfg.m_psequence.size(); ++i)
    if (sb.m_cfg.m_psequence[i] >= btSoftBody::ePSolver::END) return false;
  return true;
}

// btSoftBody::PSolve_Links at full stiffness.
inline void SolveLink(const NxClothImpl::Link& l, btVector3* x, const btScalar* im) {
  btVector3& a = x[l.a];
  btVector3& b = x[l.b];
  const btVector3 del = b - a;
  const btScalar len = del.length2();
  // c1 is the rest length squared and c0 the summed inverse masses. Rest length 1, current length
  // 2 and c0 = 2 give k = (1-4)/(2*5) = -0.3: each end moves 0.6 toward the other and the length
  // becomes 0.8.
  if (l.c1 + len > SIMD_EPSILON) {
    const btScalar k = ((l.c1 - len) / (l.c0 * (l.c1 + len))) * btScalar(1);
    a -= del * (k * im[l.a]);
    b += del * (k * im[l.b]);
  }
}

// Several cloths' links in turn, each cloth's in its own order: the chains of dependent
// arithmetic do not wait on each other, so the processor runs them side by side.
template <int N>
void SolveLinksTogether(NxClothImpl* const* cloths) {
  const std::vector<NxClothImpl::Link>* links[N];
  btVector3* x[N];
  const btScalar* im[N];
  // all is the shortest link count. With 100 and 60 links, the first 60 are interleaved and the
  // last 40 of the first cloth run alone, each cloth still in its own order.
  size_t all = SIZE_MAX;
  for (int g = 0; g < N; ++g) {
    links[g] = &cloths[g]->links;
    x[g] = cloths[g]->pos.data();
    im[g] = cloths[g]->invMass.data();
    all = std::min(all, links[g]->size());
  }
  for (size_t i = 0; i < all; ++i)
    for (int g = 0; g < N; ++g) SolveLink((*links[g])[i], x[g], im[g]);
  for (int g = 0; g < N; ++g)
    for (size_t i = all; i < links[g]->size(); ++i) SolveLink((*links[g])[i], x[g], im[g]);
}

void PrefetchLines(const void* at, size_t bytes) {
  const char* p = static_cast<const char*>(at);
  // One prefetch every 64 bytes, one per cache line.
  for (size_t line = 0; line < bytes; line += 64) __builtin_prefetch(p + line);
}
template <class T>
void PrefetchFront(const std::vector<T>& v, size_t bytes = 128) {
  // By default only the first 128 bytes, and never past the vector's end.
  if (!v.empty()) PrefetchLines(v.data(), std::min(bytes, v.size() * sizeof(T)));
}
}  // namespace

void NxClothImpl::PrefetchFields() const { PrefetchLines(this, sizeof(*this)); }

void NxClothImpl::PrefetchState() const {
  if (!body) return;
  const btSoftBody& sb = *body;
  PrefetchLines(&sb.m_cfg, sizeof(sb.m_cfg));
  PrefetchLines(&sb.m_sst, sizeof(sb.m_sst));
  __builtin_prefetch(&sb.m_bUpdateRtCst);
  __builtin_prefetch(&sb.m_nodes);
  __builtin_prefetch(&sb.m_clusters);
  __builtin_prefetch(&sb.m_anchors);
  __builtin_prefetch(&sb.m_rcontacts);
  __builtin_prefetch(&sb.m_scontacts);
  __builtin_prefetch(&sb.m_deformableAnchors);
  // Each array is asked for the position array's byte count; PrefetchFront cuts it to the array's
  // own size, so invMass and the other smaller arrays are not overrun.
  const size_t particles = pos.size() * sizeof(btVector3);
  PrefetchFront(pos, particles);
  PrefetchFront(prev, particles);
  PrefetchFront(vel, particles);
  PrefetchFront(nrm, particles);
  PrefetchFront(invMass, particles);
  PrefetchFront(pendingForces, particles);
  PrefetchFront(constrained);
  PrefetchFront(links, 512);
  PrefetchFront(faces, 256);
  PrefetchFront(attachments, 256);
}

void NxClothImpl::PrefetchHolders() const {
  const NxActor* seen = nullptr;
  for (const Attachment& a : attachments) {
    // Attachments of one actor come in runs, so each run's pose is prefetched once.
    if (a.actor == seen) continue;
    seen = a.actor;
    vPhysXScene::PrefetchActorPose(*a.actor);
  }
}

NxClothImpl::StepState NxClothImpl::StepBegin(float dt, const btVector3& gravity) {
  // No body, a dt that is not positive (or is NaN), or a static cloth give an inactive state that
  // StepGroup skips.
  if (!body || !(dt > 0.0f) || (desc.flags & NX_CLF_STATIC)) return StepState();
  btSoftBody& sb = *body;
  // Contacts last one step.
  if (sb.m_rcontacts.size()) sb.m_rcontacts.resizeNoInitialize(0);
  lastContacts = 0;
  const int count = sb.m_nodes.size();
  btVector3* const x = pos.data();
  btVector3* const xq = prev.data();
  btVector3* const xv = vel.data();
  btVector3* const xn = nrm.data();
  const btScalar* const im = invMass.data();
  const btScalar idt = 1 / dt;
  // Particles held by an actor reach its pose at the end of the tick.
  int twoWay = 0;
  const NxActor* posed = nullptr;
  btTransform pose = btTransform::getIdentity();
  for (const Attachment& a : attachments) {
    // Attachments come by shape: an actor's pose is taken once for its run.
    if (a.actor != posed) {
      posed = a.actor;
      pose = vPhysXScene::ActorPoseOf(*a.actor);
    }
    // The held particle gets the velocity that carries it to its target in one step: from 0 to 0.5
    // with dt 0.01 gives 50, exact when the timescale is 1.
    xv[a.node] = (pose * a.local - x[a.node]) * idt;
    if (a.twoWay) ++twoWay;
  }
  // Gravity acts only with NX_CLF_GRAVITY.
  worldInfo.m_gravity = (desc.flags & NX_CLF_GRAVITY) ? gravity : btVector3(0, 0, 0);
  const btVector3 wind = ToBt(desc.windAcceleration), external = ToBt(desc.externalAcceleration);
  const bool blown = !wind.fuzzyZero();
  const bool damping = (desc.flags & NX_CLF_DAMPING) != 0;
  const bool comDamping = (desc.flags & NX_CLF_COMDAMPING) != 0;
  // The loss per step is the coefficient times dt, kept within 0..1: 0.5 per second at dt 1/60
  // gives about 0.0083.
  const btScalar loss = std::clamp(btScalar(desc.dampingCoefficient) * dt, btScalar(0), btScalar(1));
  // Bullet damps only plain damping; COM damping is done in StepEnd, so Bullet's is 0 then.
  sb.m_cfg.kDP = damping && !comDamping ? loss : 0;
  // Bullet's own prediction step also keeps the trees it finds collisions with; with
  // none to find, the particles are moved here and Bullet's solver takes over.
  if (sb.m_bUpdateRtCst) {
    sb.m_bUpdateRtCst = false;
    UpdateConstants();
  }
  // These are the step constants Bullet's own prediction would set; its solver and collision code
  // read them.
  sb.m_sst.sdt = dt * sb.m_cfg.timescale;
  sb.m_sst.isdt = 1 / sb.m_sst.sdt;
  sb.m_sst.velmrg = sb.m_sst.sdt * 3;
  sb.m_sst.radmrg = sb.getCollisionShape()->getMargin();
  sb.m_sst.updmrg = sb.m_sst.radmrg * btScalar(0.25);
  const btScalar sdt = sb.m_sst.sdt;
  const btVector3 fall = worldInfo.m_gravity * sdt;
  const bool linksOnly = LinksOnly(sb);
  // Forces, then the prediction, particle by particle (each particle's arithmetic as
  // in two passes; the load sums in the same order). The scene sums the normals
  // afresh: a particle's is cleared once the wind has read it.
  btVector3 load(0, 0, 0);  // the force on the free particles
  for (int i = 0; i < count; ++i) {
    const btScalar m = im[i];
    if (m > 0) {
      // A pending force times the inverse mass is an acceleration.
      btVector3 a = external + pendingForces[(size_t)i] * m;
      if (blown && !xn[i].fuzzyZero()) {
        const btVector3 normal = xn[i].normalized();
        // Wind acts only along the particle's normal; a particle without a normal feels none.
        a += normal * wind.dot(normal);
      }
      xv[i] += a * dt;
      // The load adds mass times acceleration, gravity included, since 1/m is the mass.
      load += (a + worldInfo.m_gravity) / m;
      pendingForces[(size_t)i].setZero();
    }
    // prev keeps the place before the move, for the velocities later and as the two-way impulse
    // point.
    xq[i] = x[i];
    // Held particles get no gravity and keep the velocity their attachment set.
    if (m > 0) xv[i] += fall;
    x[i] += xv[i] * sdt;
    // Normals are cleared only when StepEnd will sum them itself; otherwise Bullet's updateNormals
    // does it.
    if (linksOnly) xn[i].setZero();
  }
  // Actors holding the cloth two way carry its load, shared by their particles (at
  // their places before the prediction).
  if (twoWay > 0 && desc.attachmentResponseCoefficient > 0.0f) {
    // An impulse per two-way particle: load (0,-10,0), dt 0.1, coefficient 1 and two particles
    // give (0,-0.5,0) each.
    const btVector3 share = load * (dt * desc.attachmentResponseCoefficient / (btScalar)twoWay);
    for (const Attachment& a : attachments) {
      if (!a.twoWay) continue;
      btRigidBody* rigid = vPhysXScene::RigidBodyOf(*a.actor);
      rigid->activate(true);
      rigid->applyImpulse(share, xq[a.node] - rigid->getCenterOfMassPosition());
    }
  }
  // Particles that meet a body are solved by Bullet with their contacts.
  const bool touches = (sb.m_cfg.collisions & btSoftBody::fCollision::SDF_RS) && count > 0 && FindContacts();
  const bool solvesLinksOnly = linksOnly && !touches;
  // Bullet's velocities from the move (in the last pass but with COM damping, which
  // needs them all first).
  const bool moved = solvesLinksOnly && sb.m_cfg.piterations > 0;
  // Velocity per unit of displacement, less plain damping: sdt 0.01 and kDP 0.1 give 90.
  const btScalar vc = sb.m_sst.isdt * (1 - sb.m_cfg.kDP);
  return StepState{true, solvesLinksOnly, comDamping, moved, vc, loss};
}

void NxClothImpl::StepSolve(const StepState& state) {
  btSoftBody& sb = *body;
  if (state.linksOnly) {
    NxClothImpl* self = this;
    // Each iteration walks the solver sequence and solves the links at each Linear entry.
    for (int it = 0; it < sb.m_cfg.piterations; ++it)
      for (int k = 0; k < sb.m_cfg.m_psequence.size(); ++k)
        if (sb.m_cfg.m_psequence[k] == btSoftBody::ePSolver::Linear) SolveLinksTogether<1>(&self);
  } else {
    SyncNodes();
    touched.clear();
    // Each dynamic body touched is recorded once, with its velocities before the solve, so
    // ShareContactImpulses can scale the change.
    for (int i = 0; i < sb.m_rcontacts.size(); ++i) {
      btRigidBody* rigid = btRigidBody::upcast(const_cast<btCollisionObject*>(sb.m_rcontacts[i].m_cti.m_colObj));
      if (!rigid || rigid->isStaticOrKinematicObject()) continue;
      if (std::any_of(touched.begin(), touched.end(), [rigid](const Touched& t) { return t.body == rigid; })) continue;
      touched.push_back({rigid, rigid->getLinearVelocity(), rigid->getAngularVelocity()});
    }
    sb.solveConstraints();
    if (!touched.empty()) ShareContactImpulses();
    sb.updateNormals();
    SyncFromNodes();
  }
}

bool NxClothImpl::FindContacts() {
  btSoftBody& sb = *body;
  const btScalar margin = sb.getCollisionShape()->getMargin();
  // pos[0] needs a particle; StepBegin calls this only with count > 0.
  btVector3 lo = pos[0], hi = pos[0];
  for (const btVector3& x : pos) lo.setMin(x), hi.setMax(x);
  const btVector3 grow(margin, margin, margin);
  candidates.clear();
  // The scene collects the objects within the cloth's box, grown by the margin.
  scene->FindClothColliders(*this, lo - grow, hi + grow, candidates);
  if (candidates.empty()) return false;
  bool prepared = false;
  // Preparation runs only once some particle lies in a shape's box, so a cloth merely near bodies
  // pays no field setup or node sync.
  auto prepare = [&]() {
    prepared = true;
    // The fields are cached by shape: they go once any shape of the scene went.
    if (!fieldsReady) {
      // The fields are initialised once per cloth.
      worldInfo.m_sparsesdf.Initialize(251);
      fieldsReady = true;
    } else if (fieldsRevision != scene->ShapeRevision()) {
      // A changed shape revision resets the fields, so none of a removed or altered shape is
      // reused.
      worldInfo.m_sparsesdf.Reset();
    }
    fieldsRevision = scene->ShapeRevision();
    // DoNode reads Bullet's nodes, so they must hold the scene's positions.
    SyncNodes();
  };
  const bool twoWay = (desc.flags & NX_CLF_COLLISION_TWOWAY) != 0;
  btSoftColliders::CollideSDF_RS collide;
  collide.psb = &sb;
  collide.dynmargin = collide.stamargin = margin;
  auto meet = [&](btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose, int index) {
    // Only convex shapes are tested; others never touch the cloth.
    if (!shape->isConvex()) return;
    btVector3 smin, smax;
    shape->getAabb(pose, smin, smax);
    smin -= grow;
    smax += grow;
    if (!TestAabbAgainstAabb2(smin, smax, lo - grow, hi + grow)) return;
    const btCollisionObjectWrapper wrapper(nullptr, shape, object, pose, -1, index);
    collide.m_colObj1Wrap = &wrapper;
    for (int i = 0, n = (int)pos.size(); i < n; ++i) {
      if (invMass[(size_t)i] <= 0) continue;  // held by an attachment
      const btVector3& x = pos[(size_t)i];
      // Particles outside the shape's grown box are skipped.
      if (x.x() < smin.x() || x.y() < smin.y() || x.z() < smin.z() || x.x() > smax.x() || x.y() > smax.y() ||
          x.z() > smax.z())
        continue;
      if (!prepared) prepare();
      // Close particles add contacts to m_rcontacts, counted below.
      collide.DoNode(sb.m_nodes[i]);
    }
  };
  for (btCollisionObject* object : candidates) {
    // A body met one way is as heavy as the ground to the cloth.
    btRigidBody* rigid = btRigidBody::upcast(object);
    // A null m_rigidBody is what makes a one-way dynamic body count as unmovable.
    collide.m_rigidBody = rigid && (twoWay || rigid->isStaticOrKinematicObject()) ? rigid : nullptr;
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    if (shape->isCompound()) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      // Each child of a compound is met with its own world pose and child index.
      for (int c = 0; c < compound->getNumChildShapes(); ++c)
        meet(object, compound->getChildShape(c), pose * compound->getChildTransform(c), c);
    } else {
      meet(object, shape, pose, -1);
    }
  }
  // If no particle came near a shape, nothing was prepared and there are no contacts.
  if (!prepared) return false;
  // Field cells no longer in use are freed.
  worldInfo.m_sparsesdf.GarbageCollect();
  lastContacts = (unsigned)sb.m_rcontacts.size();
  return lastContacts > 0;
}

void NxClothImpl::ShareContactImpulses() {
  // Without the two-way flag, share is 0 and each body gets its pre-solve velocity back. With 0.5,
  // a velocity that went from 2 to 1 ends at 2 + (1-2)*0.5 = 1.5.
  const btScalar share = (desc.flags & NX_CLF_COLLISION_TWOWAY) ? btScalar(desc.collisionResponseCoefficient) : 0;
  for (const Touched& t : touched) {
    btRigidBody& rigid = *t.body;
    rigid.setLinearVelocity(t.linear + (rigid.getLinearVelocity() - t.linear) * share);
    rigid.setAngularVelocity(t.angular + (rigid.getAngularVelocity() - t.angular) * share);
  }
}

void NxClothImpl::StepGroup(NxClothImpl* const* cloths, size_t count, float dt, const btVector3& gravity) {
  // At most kStepGroup cloths are stepped per call; more are not stepped here.
  count = std::min(count, kStepGroup);
  StepState states[kStepGroup];
  // Every cloth begins before any solves, so all contact searches see the same rigid poses.
  for (size_t i = 0; i < count; ++i) states[i] = cloths[i]->StepBegin(dt, gravity);
  // No step reads what another's first part changed (the two-way impulses go to rigid
  // bodies, which the later parts do not read), so any order of the parts agrees.
  // Cloths that solve only their links, as often as the first of them, solve them
  // together; the others alone.
  NxClothImpl* together[kStepGroup];
  size_t joined = 0;
  const btSoftBody::Config* lead = nullptr;
  for (size_t i = 0; i < count; ++i) {
    if (!states[i].active) continue;
    const btSoftBody::Config& config = cloths[i]->body->m_cfg;
    bool joins = states[i].linksOnly;
    if (joins && lead) {
      // Only cloths with the same iterations and solver sequence as the first joiner share its
      // loop.
      joins = config.piterations == lead->piterations && config.m_psequence.size() == lead->m_psequence.size();
      for (int k = 0; joins && k < config.m_psequence.size(); ++k) joins = config.m_psequence[k] == lead->m_psequence[k];
    }
    if (!joins) {
      cloths[i]->StepSolve(states[i]);
      continue;
    }
    if (!lead) lead = &config;
    together[joined++] = cloths[i];
  }
  if (lead)
    for (int it = 0; it < lead->piterations; ++it)
      for (int k = 0; k < lead->m_psequence.size(); ++k) {
        if (lead->m_psequence[k] != btSoftBody::ePSolver::Linear) continue;
        switch (joined) {
          case 1: SolveLinksTogether<1>(together); break;
          case 2: SolveLinksTogether<2>(together); break;
          case 3: SolveLinksTogether<3>(together); break;
          default: SolveLinksTogether<4>(together); break;
        }
      }
  // Ends run after every solve, as the joined links finish together.
  for (size_t i = 0; i < count; ++i)
    if (states[i].active) cloths[i]->StepEnd(states[i]);
}

void NxClothImpl::StepEnd(const StepState& state) {
  btSoftBody& sb = *body;
  const int count = sb.m_nodes.size();
  btVector3* const x = pos.data();
  const btVector3* const xq = prev.data();
  btVector3* const xv = vel.data();
  btVector3* const xn = nrm.data();
  const btScalar* const im = invMass.data();
  const bool linksOnly = state.linksOnly, comDamping = state.comDamping, moved = state.moved;
  const btScalar vc = state.vc, loss = state.loss;
  if (linksOnly) {
    // btSoftBody::updateNormals: the faces' normals summed at their corners (the
    // faces' own normals are read by nothing here).
    for (size_t f = 0, n = faces.size(); f < n; f += 3) {
      const int a = faces[f], b = faces[f + 1], c = faces[f + 2];
      // The cross product's length is twice the face's area, so larger faces weigh more in the
      // summed normal.
      const btVector3 normal = btCross(x[b] - x[a], x[c] - x[a]);
      xn[a] += normal;
      xn[b] += normal;
      xn[c] += normal;
    }
  }
  if (comDamping) {
    if (moved)
      for (int i = 0; i < count; ++i) xv[i] = (x[i] - xq[i]) * vc;
    btVector3 momentum(0, 0, 0);
    btScalar total = 0;
    for (int i = 0; i < count; ++i) {
      // Held particles (inverse mass 0) are left out of the momentum and keep their velocity.
      if (im[i] <= 0) continue;
      const btScalar m = 1 / im[i];
      momentum += xv[i] * m;
      total += m;
    }
    if (total > 0) {
      const btVector3 mean = momentum / total;
      for (int i = 0; i < count; ++i)
        if (im[i] > 0) xv[i] = mean + (xv[i] - mean) * (1 - loss);
    }
  }
  // The normals' lengths (updateNormals' last pass, when the scene summed them), the
  // particles' last move, then the box around them (asked for every frame).
  const bool lateVelocities = moved && !comDamping;
  const btScalar far = std::numeric_limits<float>::max();
  btVector3 lo(far, far, far), hi(-far, -far, -far);
  for (int i = 0; i < count; ++i) {
    if (lateVelocities) xv[i] = (x[i] - xq[i]) * vc;
    if (linksOnly) {
      const btScalar len = xn[i].length();
      if (len > SIMD_EPSILON) xn[i] /= len;
    }
    // A constrained, free particle is pulled back onto the sphere around its constrain position,
    // and its outward velocity is removed. Reach 1 about the origin turns x = (2,0,0), v = (3,1,0)
    // into x = (1,0,0), v = (0,1,0).
    if (constrained[(size_t)i] && im[i] > 0) {
      const btVector3 away = x[i] - constrainPositions[(size_t)i];
      // A negative maxDistance acts as 0.
      const btScalar reach = std::max(btScalar(0), btScalar(coefficients[(size_t)i].maxDistance));
      const btScalar distance = away.length();
      if (distance > reach && distance > 0) {
        const btVector3 out = away / distance;
        x[i] = constrainPositions[(size_t)i] + out * reach;
        const btScalar outward = xv[i].dot(out);
        if (outward > 0) xv[i] -= out * outward;
      }
    }
    lo.setMin(x[i]);
    hi.setMax(x[i]);
  }
  *bounds = VisBoundingBox_cl(ToVis(lo), ToVis(hi));
  // The receive buffers take the particles now, while they are at hand; the scene's
  // write at the end of the frame then leaves this cloth alone.
  WriteMeshData();
  // This flag tells the scene's write at the end of the frame that this cloth is done.
  meshWrittenByStep = true;
}

void NxClothImpl::WriteMeshData() {
  if (!body) return;
  const NxMeshData& d = desc.meshData;
  const uint32_t sources = mesh->GetSourceVertexCount();
  unsigned dirty = 0;
  if (d.numVerticesPtr && (d.verticesPosBegin || d.verticesNormalBegin)) {
    // At most maxVertices are written. Every source vertex gets its node's values, so welded
    // duplicates read the same.
    const unsigned n = std::min(sources, d.maxVertices);
    for (unsigned v = 0; v < n; ++v) {
      const size_t i = mesh->GetWeldedIndex(v);
      if (d.verticesPosBegin) {
        const btVector3& x = pos[i];
        const float p[3] = {(float)x.x(), (float)x.y(), (float)x.z()};
        std::memcpy(static_cast<uint8_t*>(d.verticesPosBegin) + (size_t)v * d.verticesPosByteStride, p, sizeof(p));
      }
      if (d.verticesNormalBegin) {
        // A particle without a normal is written as (0,0,1).
        const btVector3 nn = nrm[i].fuzzyZero() ? btVector3(0, 0, 1) : nrm[i].normalized();
        const float q[3] = {(float)nn.x(), (float)nn.y(), (float)nn.z()};
        std::memcpy(static_cast<uint8_t*>(d.verticesNormalBegin) + (size_t)v * d.verticesNormalByteStride, q,
                    sizeof(q));
      }
    }
    *d.numVerticesPtr = n;
    dirty |= (d.verticesPosBegin ? NX_MDF_VERTICES_POS_DIRTY : 0u) |
             (d.verticesNormalBegin ? NX_MDF_VERTICES_NORMAL_DIRTY : 0u);
  }
  // The triangles do not change (nothing tears): written once.
  if (d.indicesBegin && d.numIndicesPtr && !indicesWritten) {
    const std::vector<uint32_t>& tris = mesh->GetTriangles();
    // The count is rounded down to whole triangles: maxIndices 10 gives 9.
    const unsigned n = std::min((unsigned)tris.size(), d.maxIndices - d.maxIndices % 3);
    const bool small = (d.flags & NX_MDF_16_BIT_INDICES) != 0;
    for (unsigned i = 0; i < n; ++i) {
      uint8_t* at = static_cast<uint8_t*>(d.indicesBegin) + (size_t)i * d.indicesByteStride;
      // With NX_MDF_16_BIT_INDICES each index goes out as two bytes.
      if (small) {
        const uint16_t v = (uint16_t)tris[i];
        std::memcpy(at, &v, 2);
      } else {
        std::memcpy(at, &tris[i], 4);
      }
    }
    *d.numIndicesPtr = n;
    indicesWritten = true;
    dirty |= NX_MDF_INDICES_DIRTY;
  }
  // No parent indices are written, so the count is always 0.
  if (d.numParentIndicesPtr) *d.numParentIndicesPtr = 0;
  // The dirty flags name only what this call wrote.
  if (d.dirtyBufferFlagsPtr) *d.dirtyBufferFlagsPtr = dirty;
}

void NxClothImpl::DetachActor(const NxActor* actor) {
  if (!body) return;
  // Walking backwards keeps erase from skipping the next entry. Each detached particle gets its
  // own mass back, and its actor's particle count drops.
  for (size_t i = attachments.size(); i-- > 0;) {
    if (attachments[i].actor != actor) continue;
    SetMass(attachments[i].node, nodeMass[(size_t)attachments[i].node]);
    --vPhysXScene::ClothParticlesOf(*actor);
    attachments.erase(attachments.begin() + (std::ptrdiff_t)i);
  }
}

// ---- the handle -------------------------------------------------------------------------

NxCloth::NxCloth() : m_pImpl(std::make_unique<NxClothImpl>()) { m_pImpl->bounds = &m_bounds; }

NxCloth::~NxCloth() = default;

// Alive means both in a scene and built.
bool NxCloth::isAlive() const { return m_pImpl->scene && m_pImpl->body; }

NxClothMesh* NxCloth::getClothMesh() const { return m_pImpl->mesh; }

unsigned NxCloth::getNumberOfParticles() const {
  // The count is of the mesh's source vertices, not of welded particles.
  return m_pImpl->mesh ? m_pImpl->mesh->GetSourceVertexCount() : 0;
}

namespace {
// One vector of every vertex's particle (its position or velocity), stride bytes apart.
void CopyParticles(const NxClothImpl& c, const std::vector<btVector3>& field, void* buffer, unsigned byteStride) {
  // Nothing is written when dead, with no buffer, or with a stride below 12 bytes.
  if (!c.scene || !c.body || !buffer || byteStride < 12) return;
  for (unsigned v = 0, n = c.mesh->GetSourceVertexCount(); v < n; ++v) {
    const btVector3& x = field[(size_t)c.NodeOf(v)];
    const float p[3] = {(float)x.x(), (float)x.y(), (float)x.z()};
    std::memcpy(static_cast<uint8_t*>(buffer) + (size_t)v * byteStride, p, sizeof(p));
  }
}
}  // namespace

void NxCloth::getPositions(void* buffer, unsigned byteStride) const {
  CopyParticles(*m_pImpl, m_pImpl->pos, buffer, byteStride);
}

void NxCloth::getVelocities(void* buffer, unsigned byteStride) const {
  CopyParticles(*m_pImpl, m_pImpl->vel, buffer, byteStride);
}

VisVector_cl NxCloth::getPosition(unsigned vertex) const {
  // An unknown vertex or a dead cloth gives the zero vector.
  const int node = isAlive() ? m_pImpl->NodeOf(vertex) : -1;
  return node < 0 ? VisVector_cl(0, 0, 0) : ToVis(m_pImpl->pos[(size_t)node]);
}

void NxCloth::getWorldBounds(VisBoundingBox_cl& bounds) const {
  // Invalid from the start until the build, and again once the cloth left its scene.
  bounds = m_bounds;
}

void NxCloth::attachToShape(const NxShape* shape, unsigned attachmentFlags) {
  if (!isAlive() || !shape) return;
  NxClothImpl& c = *m_pImpl;
  NxActor& actor = shape->getActor();
  // The inverse puts particles into the shape's frame, where ShapeDistance measures.
  const btTransform inverse = ShapePose(*shape).inverse();
  const btScalar margin = std::max(c.desc.thickness, 0.0f);
  // A particle already held is skipped, so it belongs to one shape at most.
  auto taken = [&c](int node) {
    return std::any_of(c.attachments.begin(), c.attachments.end(),
                       [node](const NxClothImpl::Attachment& a) { return a.node == node; });
  };
  std::vector<int> inside;
  int nearest = -1;
  btScalar best = BT_LARGE_FLOAT;
  for (int i = 0, n = (int)c.pos.size(); i < n; ++i) {
    if (taken(i)) continue;
    const btScalar d = ShapeDistance(*shape, inverse * c.pos[(size_t)i]);
    // Particles within the cloth's thickness count as touching.
    if (d <= margin) inside.push_back(i);
    if (d < best) best = d, nearest = i;
  }
  // If none touch, the single nearest free particle is attached.
  if (inside.empty() && nearest >= 0) inside.push_back(nearest);
  // Only a dynamic actor can be pulled back by the cloth.
  const bool twoWay = (attachmentFlags & NX_CLOTH_ATTACHMENT_TWOWAY) && actor.isDynamic();
  const btTransform actorInverse = vPhysXScene::ActorPoseOf(actor).inverse();
  for (int node : inside) {
    NxClothImpl::Attachment a;
    a.node = node;
    a.actor = &actor;
    a.shape = shape;
    a.twoWay = twoWay;
    // The hold point is kept in the actor's frame, as StepBegin uses the actor's pose.
    a.local = actorInverse * c.pos[(size_t)node];
    // Mass 0 keeps forces off the held particle.
    c.SetMass(node, 0);
    c.attachments.push_back(a);
    // The actor's particle count rises by one per held particle.
    ++vPhysXScene::ClothParticlesOf(actor);
  }
}

void NxCloth::detachFromShape(const NxShape* shape) {
  if (!isAlive() || !shape) return;
  NxClothImpl& c = *m_pImpl;
  for (size_t i = c.attachments.size(); i-- > 0;) {
    const NxClothImpl::Attachment a = c.attachments[i];
    // Only the given shape's attachments go; others on the same actor stay.
    if (a.shape != shape) continue;
    c.SetMass(a.node, c.nodeMass[(size_t)a.node]);
    --vPhysXScene::ClothParticlesOf(*a.actor);
    c.attachments.erase(c.attachments.begin() + (std::ptrdiff_t)i);
  }
}

const NxShape* NxCloth::getVertexAttachmentShape(unsigned vertex) const {
  const int node = isAlive() ? m_pImpl->NodeOf(vertex) : -1;
  // Node -1 matches no attachment, so an unknown vertex gives null.
  for (const NxClothImpl::Attachment& a : m_pImpl->attachments)
    if (a.node == node) return a.shape;
  return nullptr;
}

// One entry per held particle.
unsigned NxCloth::getAttachedParticleCount() const { return (unsigned)m_pImpl->attachments.size(); }

void NxCloth::setConstrainCoefficients(const NxClothConstrainCoefficients* coefficients) {
  NxClothImpl& c = *m_pImpl;
  if (!isAlive()) return;
  // Every particle is released first; a null array leaves none constrained.
  std::fill(c.constrained.begin(), c.constrained.end(), 0);
  if (!coefficients) return;
  // A particle takes the first of its welded vertices.
  for (unsigned v = getNumberOfParticles(); v-- > 0;) {
    const int node = c.NodeOf(v);
    c.coefficients[(size_t)node] = coefficients[v];
    c.constrained[(size_t)node] = 1;
  }
}

void NxCloth::setConstrainPositions(const void* positions, unsigned byteStride) {
  NxClothImpl& c = *m_pImpl;
  if (!isAlive() || !positions || byteStride < 12) return;
  for (unsigned v = getNumberOfParticles(); v-- > 0;) {
    float p[3];
    std::memcpy(p, static_cast<const uint8_t*>(positions) + (size_t)v * byteStride, sizeof(p));
    // Positions are indexed by source vertex; shared nodes keep the lowest vertex's value.
    c.constrainPositions[(size_t)c.NodeOf(v)] = btVector3(p[0], p[1], p[2]);
  }
}

bool NxCloth::hasConstraints() const {
  return std::any_of(m_pImpl->constrained.begin(), m_pImpl->constrained.end(), [](char on) { return on != 0; });
}

void NxCloth::addDirectedForceAtPos(const VisVector_cl& position, const VisVector_cl& force, float radius,
                                    NxForceMode mode) {
  NxClothImpl& c = *m_pImpl;
  // The push is recorded for getLastPush even when it is then refused.
  c.pushPosition = position;
  c.pushForce = force;
  c.pushRadius = radius;
  if (!isAlive() || !(radius > 0.0f) || !Finite(position) || !Finite(force)) return;
  const btVector3 at = ToBt(position), f = ToBt(force);
  for (size_t i = 0, n = c.pos.size(); i < n; ++i) {
    const btScalar im = c.invMass[i];
    if (im <= 0) continue;
    const btScalar d = (c.pos[i] - at).length();
    if (d >= radius) continue;
    // The share falls off with the squared distance: at half the radius it is 1 - 0.25 = 0.75, and
    // 0 at the edge.
    const btScalar share = 1 - (d / radius) * (d / radius);
    switch (mode) {
      case NX_VELOCITY_CHANGE: c.vel[i] += f * share; break;
      // An impulse over the particle's mass is its change of velocity.
      case NX_IMPULSE: c.vel[i] += f * (share * im); break;
      // Forces wait for the next StepBegin, which applies and clears them.
      case NX_FORCE: c.pendingForces[i] += f * share; break;
    }
  }
}

void NxCloth::getLastPush(VisVector_cl& position, VisVector_cl& force, float& radius) const {
  position = m_pImpl->pushPosition;
  force = m_pImpl->pushForce;
  radius = m_pImpl->pushRadius;
}

void NxCloth::setWindAcceleration(const VisVector_cl& a) {
  if (Finite(a)) m_pImpl->desc.windAcceleration = VisVector_cl(a.x, a.y, a.z);
}
VisVector_cl NxCloth::getWindAcceleration() const { return m_pImpl->desc.windAcceleration; }
void NxCloth::setExternalAcceleration(const VisVector_cl& a) {
  if (Finite(a)) m_pImpl->desc.externalAcceleration = VisVector_cl(a.x, a.y, a.z);
}
VisVector_cl NxCloth::getExternalAcceleration() const { return m_pImpl->desc.externalAcceleration; }

namespace {
// A setting of 0..1 (others are refused); the soft body takes it when it must.
void SetUnitSetting(NxClothImpl& c, float NxClothDesc::*setting, float value, bool toBody) {
  if (!InUnit(value)) return;
  c.desc.*setting = value;
  if (toBody) c.ApplySettings();
}
}  // namespace

void NxCloth::setStretchingStiffness(float s) { SetUnitSetting(*m_pImpl, &NxClothDesc::stretchingStiffness, s, true); }
float NxCloth::getStretchingStiffness() const { return m_pImpl->desc.stretchingStiffness; }
void NxCloth::setBendingStiffness(float s) { SetUnitSetting(*m_pImpl, &NxClothDesc::bendingStiffness, s, true); }
float NxCloth::getBendingStiffness() const { return m_pImpl->desc.bendingStiffness; }
// Damping is read by each StepBegin, so the body needs no update.
void NxCloth::setDampingCoefficient(float d) { SetUnitSetting(*m_pImpl, &NxClothDesc::dampingCoefficient, d, false); }
float NxCloth::getDampingCoefficient() const { return m_pImpl->desc.dampingCoefficient; }
void NxCloth::setAttachmentResponseCoefficient(float c) {
  SetUnitSetting(*m_pImpl, &NxClothDesc::attachmentResponseCoefficient, c, false);
}
float NxCloth::getAttachmentResponseCoefficient() const { return m_pImpl->desc.attachmentResponseCoefficient; }
void NxCloth::setCollisionResponseCoefficient(float c) {
  // Read at each contact solve by ShareContactImpulses.
  if (std::isfinite(c) && c >= 0.0f) m_pImpl->desc.collisionResponseCoefficient = c;
}
float NxCloth::getCollisionResponseCoefficient() const { return m_pImpl->desc.collisionResponseCoefficient; }
void NxCloth::setSelfCollisionThickness(float t) {
  if (std::isfinite(t) && t >= 0.0f) m_pImpl->desc.selfCollisionThickness = t;
}
float NxCloth::getSelfCollisionThickness() const { return m_pImpl->desc.selfCollisionThickness; }
void NxCloth::setSolverIterations(unsigned n) {
  if (n < 1) return;
  m_pImpl->desc.solverIterations = n;
  // 0 is refused; the body takes the new count at once.
  m_pImpl->ApplySettings();
}
unsigned NxCloth::getSolverIterations() const { return m_pImpl->desc.solverIterations; }
void NxCloth::setFlags(unsigned flags) {
  m_pImpl->desc.flags = flags;
  // Only the collision flag lives in the body; other flags are read by each step.
  if (m_pImpl->body) m_pImpl->ApplyCollisionFlag();
}
unsigned NxCloth::getFlags() const { return m_pImpl->desc.flags; }
// Group and mask are only stored here.
void NxCloth::setGroup(int group) { m_pImpl->desc.collisionGroup = group; }
int NxCloth::getGroup() const { return m_pImpl->desc.collisionGroup; }
void NxCloth::setGroupsMask(const NxGroupsMask& mask) { m_pImpl->desc.groupsMask = mask; }
NxGroupsMask NxCloth::getGroupsMask() const { return m_pImpl->desc.groupsMask; }
void NxCloth::setFriction(float f) { SetUnitSetting(*m_pImpl, &NxClothDesc::friction, f, true); }
float NxCloth::getFriction() const { return m_pImpl->desc.friction; }
void NxCloth::setThickness(float t) {
  // attachToShape reads this as its margin; the body's collision margin keeps the value Build gave
  // it.
  if (std::isfinite(t) && t >= 0.0f) m_pImpl->desc.thickness = t;
}
float NxCloth::getThickness() const { return m_pImpl->desc.thickness; }
float NxCloth::getDensity() const { return m_pImpl->desc.density; }

NxClothSoftBodyState NxCloth::getSoftBodyState() const {
  NxClothSoftBodyState state;
  const NxClothImpl& c = *m_pImpl;
  if (!isAlive()) return state;
  const btSoftBody& sb = *c.body;
  state.stretchingStiffness = (float)sb.m_materials[0]->m_kLST;
  bool bends = false;
  // Bending is reported only when some link uses the bending material; otherwise 0.
  for (int i = 0; i < sb.m_links.size() && !bends; ++i) bends = sb.m_links[i].m_material == c.bending;
  state.bendingStiffness = bends ? (float)c.bending->m_kLST : 0.0f;
  state.friction = (float)sb.m_cfg.kDF;
  state.solverIterations = (unsigned)sb.m_cfg.piterations;
  state.margin = (float)sb.getCollisionShape()->getMargin();
  // This is Bullet's damping from the last step, which is 0 under COM damping.
  state.damping = (float)sb.m_cfg.kDP;
  state.attachmentResponse = c.desc.attachmentResponseCoefficient;
  state.collisionResponse = c.desc.collisionResponseCoefficient;
  state.meetsRigidBodies = (sb.m_cfg.collisions & btSoftBody::fCollision::SDF_RS) != 0;
  state.rigidContacts = c.lastContacts;
  return state;
}
void NxCloth::setName(const char* name) { m_pImpl->name = name ? name : ""; }
const char* NxCloth::getName() const { return m_pImpl->name.AsChar(); }

void NxCloth::setMeshData(const NxMeshData& data) {
  // An invalid description is ignored whole.
  if (!data.isValid()) return;
  m_pImpl->desc.meshData = data;
  // A new buffer gets the triangles again, and the scene writes it even if a step already ran.
  m_pImpl->indicesWritten = false;
  m_pImpl->meshWrittenByStep = false;
}
NxMeshData NxCloth::getMeshData() const { return m_pImpl->desc.meshData; }
