// The cooking library: cloth meshes cooked into streams.
#include "engine/physics/NxCooking.h"

#include "engine/physics/NxClothMesh.h"

bool NxCookingInterface::NxInitCooking() {
  m_bInitialised = true;
  return true;
}

void NxCookingInterface::NxCloseCooking() { m_bInitialised = false; }

// Nothing reaches the stream unless cooking is initialised and Cook succeeds, since Write runs
// only after both.
bool NxCookingInterface::NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream) {
  if (!m_bInitialised) return false;
  NxClothMesh mesh;
  if (!NxClothMesh::Cook(desc, mesh)) return false;
  mesh.Write(stream);
  return true;
}

// One static library serves every caller; any other version gets null.
NxCookingInterface* NxGetCookingLib(unsigned sdkVersion) {
  static NxCookingInterface library;
  return sdkVersion == NX_PHYSICS_SDK_VERSION ? &library : nullptr;
}
