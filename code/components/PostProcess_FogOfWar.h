// The fog of war as a post-process of the main renderer node: each frame it writes
// the revealing entities' ground positions and reveal radii into the technique
// "FogOfWar" of "\shaders\FogOfWar.ShaderLib", draws the reveal mask into a
// low-resolution target with pass 0 and lays it over the scene with pass 1.
// Saved form: version byte 1, active flag (bool), power, visibility (floats), the
// owning node (see VPostProcessingBaseComponent).
#pragma once

#include "engine/base/VarTable.h"
#include "engine/render/VPostProcessingBaseComponent.h"
#include "engine/render/VShaderLibrary.h"

class PostProcess_FogOfWar : public VPostProcessingBaseComponent {
  V_DECLARE_DYNCREATE(PostProcess_FogOfWar)
 public:
  static constexpr int kMaxRevealEntries = 64;
  static constexpr float kContextPriority = 99999904.0f;  // just below 1.0e8

  // No node, power 16, visibility 0.5.
  PostProcess_FogOfWar();
  // The node the caller adds the component to.
  PostProcess_FogOfWar(IVRendererNode* node, float power, float visibility);
  ~PostProcess_FogOfWar() override;

  // Take effect in the next frame.
  void SetParameters(float power, float visibility);
  float GetPower() const { return Power; }
  float GetVisibility() const { return Visibility; }
  // Rebuilds the mask at the screen size divided by this (at least 1).
  void SetMaskDivider(int divider);
  int GetMaskDivider() const { return m_iMaskDivider; }

  // Switches the target context on the node too; switching on a component that is
  // not initialised yet (loaded inactive) initialises it.
  void SetActive(bool active) override;
  void InitializePostProcessor() override;
  void DeInitializePostProcessor() override;
  void Execute() override;
  void Serialize(VArchive& ar) override;

  VCompiledTechnique* GetTechnique() const { return m_spTechnique.GetPtr(); }
  VisRenderContext_cl* GetMaskContext() const { return m_spMaskContext.GetPtr(); }
  VTextureObject* GetMaskTexture() const { return m_spMaskTexture.GetPtr(); }
  int GetScreenWidth() const { return m_iScreenWidth; }
  int GetScreenHeight() const { return m_iScreenHeight; }
  // The reveal entries of the last frame: (x, y, radius, 1) each, nearest the
  // camera first when more entities are tracked than the shader takes.
  int GetRevealCount() const { return m_iRevealCount; }
  const float* GetRevealEntry(int i) const { return m_revealEntries[i]; }

  // Engine variables "Power" and "Visibility".
  float Power;
  float Visibility;

 protected:
  void CreateContext();

 private:
  // Fills the reveal entries (at most 'room'); returns how many.
  int GatherRevealEntries(int room);

  int m_iScreenWidth = 0, m_iScreenHeight = 0;
  int m_iMaskDivider = 4;
  VCompiledTechniquePtr m_spTechnique;
  VSmartPtr<VisRenderContext_cl> m_spMaskContext;
  VSmartPtr<VTextureObject> m_spMaskTexture;
  float m_revealEntries[kMaxRevealEntries][4];
  int m_iRevealCount = 0;
};

// The engine variables (the table lives with the class's type record).
void PostProcess_FogOfWar_BuildVarList(VARTABLE& table);
