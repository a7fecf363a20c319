// Prepares a camera-facing billboard that a renderer can draw in place of its owner
// entity: four vertices centred on the owner, sized from its model box and textured
// from a rectangle of an atlas given by editor properties.
#pragma once

#include "engine/core/IVObjectComponent.h"
#include "engine/render/VBillboardVertex.h"

class VArchive;

class BillboardLODComponent : public IVObjectComponent {
  V_DECLARE_DYNCREATE(BillboardLODComponent)
 public:
  // A pair of texture coordinates as the editor shows it.
  struct TexCoordPair {
    float u, v;
  };

  BillboardLODComponent();
  ~BillboardLODComponent() override;

  // Attaching enables the component (building the vertices), detaching disables it.
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  // On a change: enabling builds the vertices, disabling frees them.
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return m_bEnabled; }
  // A changed texture property builds the vertices again.
  void MessageFunction(int id, INT_PTR p1, INT_PTR p2) override;
  // After the component's own data: "ARCH", version 2, X (u, v), Y (u, v), "EOA".
  void Serialize(VArchive& ar) override;

  // Copies vertex 'index' (0 to 3) when the vertices are built; else leaves 'out' alone.
  void GetBillboardVertices(VBillboardVertex_t& out, int index) const;
  void GetSize(float& halfWidth, float& halfHeight) const {
    halfWidth = m_fHalfWidth;
    halfHeight = m_fHalfHeight;
  }
  bool GetForceBillboard() const { return m_bForceBillboard; }
  void SetForceBillboard(bool force) { m_bForceBillboard = force; }
  bool HasVertices() const { return m_pVertices != nullptr; }

  // u of the right and of the left corners; v of the top and of the bottom corners.
  TexCoordPair m_vTexCoordinateX{0.0f, 1.0f};
  TexCoordPair m_vTexCoordinateY{0.0f, 1.0f};

 private:
  static void BuildVarList(VARTABLE& t);
  // Only for an owner with a model whose box is valid.
  void BuildVertices();
  void FreeVertices();

  VisBoundingBox_cl m_box;  // invalid (largest minimum, lowest maximum) until built
  float m_fHalfWidth = 0.5f, m_fHalfHeight = 0.5f;
  VBillboardVertex_t* m_pVertices = nullptr;
  bool m_bEnabled = false;
  bool m_bForceBillboard = false;
};
