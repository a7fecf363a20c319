// The cooking library: turns mesh descriptions into the cooked streams the SDK
// reads (NxClothMesh.h). Obtained for an SDK version, then initialised around use.
#pragma once

#include "engine/base/VBase.h"

class NxStream;
struct NxClothMeshDesc;

// SDK version 2.8.4, as the cooking library is asked for it.
constexpr unsigned NX_PHYSICS_SDK_VERSION = (2u << 24) | (8u << 16) | (4u << 8);

class VBASE_IMPEXP NxCookingInterface {
 public:
  bool NxInitCooking();
  void NxCloseCooking();
  bool IsInitialised() const { return m_bInitialised; }
  // Cooks the cloth mesh into the stream; false (nothing written) for an invalid
  // description or while cooking is not initialised.
  bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream);

 private:
  bool m_bInitialised = false;
};

// The library for that SDK version (one for the whole program), or null for a
// version this library does not cook for.
VBASE_IMPEXP NxCookingInterface* NxGetCookingLib(unsigned sdkVersion);
