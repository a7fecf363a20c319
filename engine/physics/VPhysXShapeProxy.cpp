// Cooked shapes of the shape cache.
#include "engine/physics/VPhysXShapeProxy.h"

#include "engine/physics/NxClothMesh.h"

VPhysXShapeProxy::VPhysXShapeProxy(const char* key, int kind, NxClothMesh* mesh)
    : m_sKey(key ? key : ""), m_iKind(kind), m_spMesh(mesh) {}

VPhysXShapeProxy::~VPhysXShapeProxy() = default;
