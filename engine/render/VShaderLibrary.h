// Shader libraries, effects and compiled techniques (Vision::Shaders), and the
// shader sets of entities. The stand-in's library file (format in data/README.md)
// names effects, their techniques with inclusion tags, the passes with their
// declared vertex and pixel constants (register counts and defaults) and,
// optionally, a small GLSL program the window draws a screen pass with. Headless
// nothing runs a shader: every constant set is kept and recorded so it can be read.
#pragma once

#include "engine/base/VRefCounter.h"
#include "engine/base/VString.h"
#include "engine/base/VisMath.h"

#include <string>
#include <vector>

enum VShaderStage_e { VSS_VertexShader = 0, VSS_PixelShader = 1 };

// The declared constants of one shader stage of a pass. A constant covers
// 'registers' registers of four floats; writes never reach past them. Every write
// is appended to a record (name, registers written, values) that tests read.
class VBASE_IMPEXP VShaderConstantTable {
 public:
  struct Entry {
    std::string name;
    int firstRegister = 0;
    int registerCount = 1;
  };
  struct Write {
    std::string name;
    int registerCount = 0;
    std::vector<float> values;  // 4 per register
  };

  // Adds a constant of that many registers (at least 1), each register set to
  // 'defaults' (four floats; zeros when null). A name declared again is ignored.
  void Declare(const char* name, int registers, const float* defaults = nullptr);
  const Entry* Find(const char* name) const;
  bool HasConstant(const char* name) const { return Find(name) != nullptr; }
  // Registers the constant covers; 0 when it is not declared.
  int GetRegisterCount(const char* name) const;
  // Writes up to 'registers' registers (4 floats each) from 'values' into the
  // constant; returns how many were written (at most its count), 0 when it is not
  // declared (nothing is written or recorded then).
  int SetRegisters(const char* name, const float* values, int registers);
  bool SetSingleParameterF(const char* name, const float value[4]) { return SetRegisters(name, value, 1) == 1; }
  // Reads 'registers' registers of the constant (at most its count); false when undeclared.
  bool GetRegisters(const char* name, float* out, int registers = 1) const;
  // All declared constants' registers, in order of declaration.
  const std::vector<Entry>& GetEntries() const { return m_entries; }
  const float* GetRegisterData() const { return m_registers.data(); }
  const std::vector<Write>& GetWrites() const { return m_writes; }
  void ClearWrites() { m_writes.clear(); }
  // A new frame begins (the world pass calls it): records of earlier frames go.
  static void BeginFrame();

 private:
  std::vector<Entry> m_entries;
  std::vector<float> m_registers;
  std::vector<Write> m_writes;
  unsigned m_iWritesFrame = 0;
};

// One pass of a technique: its constant tables and the GL program that draws it
// with a window ("" none).
class VBASE_IMPEXP VCompiledShaderPass {
 public:
  // The table of that stage; null when the pass declares no constant for it.
  VShaderConstantTable* GetConstantTable(VShaderStage_e stage);
  const VShaderConstantTable* GetConstantTable(VShaderStage_e stage) const;
  // The pass's colour constants (pixel stage, first register): see HighlightColor.
  bool HasConstant(const char* name) const;
  // False when the pass has no constant of that name.
  bool SetConstant(const char* name, const float value[4]);
  bool GetConstant(const char* name, float out[4]) const;
  const char* GetProgram() const { return m_sProgram.c_str(); }

  VShaderConstantTable m_tables[2];
  bool m_bHasTable[2] = {false, false};
  std::string m_sProgram;
};

class VBASE_IMPEXP VCompiledTechnique : public VRefCounter {
 public:
  const char* GetName() const { return m_sName.AsChar(); }
  int GetShaderCount() const { return (int)m_passes.size(); }
  VCompiledShaderPass* GetShader(int i) { return i >= 0 && i < (int)m_passes.size() ? &m_passes[i] : nullptr; }
  const VCompiledShaderPass* GetShader(int i) const {
    return i >= 0 && i < (int)m_passes.size() ? &m_passes[i] : nullptr;
  }
  // The inclusion tags the technique requires of a surface.
  const std::vector<std::string>& GetInclusionTags() const { return m_inclusionTags; }
  // The effect parameter string it was created with ("" none).
  const char* GetParamString() const { return m_sParams.c_str(); }

  VString m_sName;
  std::vector<VCompiledShaderPass> m_passes;
  std::vector<std::string> m_inclusionTags;
  std::string m_sParams;
};
typedef VSmartPtr<VCompiledTechnique> VCompiledTechniquePtr;

// The surface properties a technique is chosen for: a set of inclusion tags
// ("Lightmap", "LightmapDot3", "Lightgrid", "AlphaTest", ...).
class VBASE_IMPEXP VTechniqueConfig {
 public:
  VTechniqueConfig() = default;
  // Tags separated by ';', ',' or spaces.
  explicit VTechniqueConfig(const char* tags) { AddInclusionTags(tags); }
  void AddInclusionTag(const char* tag);
  void AddInclusionTags(const char* tags);
  bool HasInclusionTag(const char* tag) const;
  const std::vector<std::string>& GetInclusionTags() const { return m_tags; }

 private:
  std::vector<std::string> m_tags;
};

// What a library holds of one technique: its passes with their declarations and
// default values, and the tags it requires.
struct VBASE_IMPEXP VShaderTechniqueDef {
  std::string name;
  std::vector<std::string> inclusionTags;
  std::vector<VCompiledShaderPass> passes;
};

// An effect of a library created with a parameter string: its techniques, each
// compiled with the parameters applied to the constants they name.
class VBASE_IMPEXP VCompiledEffect : public VRefCounter {
 public:
  const char* GetName() const { return m_sName.c_str(); }
  const char* GetParamString() const { return m_sParams.c_str(); }
  int GetTechniqueCount() const { return (int)m_techniques.size(); }
  VCompiledTechnique* GetTechnique(int i) const {
    return i >= 0 && i < (int)m_techniques.size() ? m_techniques[i].GetPtr() : nullptr;
  }
  // The first technique that requires no tag, else the first one.
  VCompiledTechnique* GetDefaultTechnique() const;
  // Of the techniques whose every tag is in the configuration, the one requiring
  // most tags (the first on a tie); null when none fits. Null config: no tags.
  VCompiledTechnique* FindCompatibleTechnique(const VTechniqueConfig* config) const;

  std::string m_sName;
  std::string m_sParams;
  std::vector<VCompiledTechniquePtr> m_techniques;
};
typedef VSmartPtr<VCompiledEffect> VCompiledEffectPtr;

class VBASE_IMPEXP VShaderEffectLib : public VRefCounter {
 public:
  const char* GetFilename() const { return m_sFile.AsChar(); }
  VString m_sFile;
  struct EffectDef {
    std::string name;
    std::vector<VShaderTechniqueDef> techniques;
  };
  // A top-level <technique> is an effect of the same name with that one technique.
  std::vector<EffectDef> m_effects;
};

// One surface's assignment in an entity's shader set.
struct VBASE_IMPEXP VisDrawCallInfo_t {
  int surface = -1;
  VCompiledTechnique* technique = nullptr;
};

// The techniques an entity's surfaces are drawn with (its shader set): one
// technique per surface at most.
class VBASE_IMPEXP VisShaderSet_cl : public VRefCounter {
 public:
  // Null removes the surface's assignment.
  void SetTechnique(int surface, VCompiledTechnique* technique);
  VCompiledTechnique* GetTechnique(int surface) const;
  int GetAssignmentCount() const { return (int)m_assignments.size(); }
  // Fills 'out' with at most maxCount assignments, by surface; returns how many.
  int GetShaderAssignmentList(VisDrawCallInfo_t* out, int maxCount) const;
  // A copy sharing the techniques.
  VisShaderSet_cl* Clone() const;
  void Clear() { m_assignments.clear(); }

 private:
  struct Assignment {
    int surface;
    VCompiledTechniquePtr technique;
  };
  std::vector<Assignment> m_assignments;  // by surface
};
typedef VSmartPtr<VisShaderSet_cl> VisShaderSetPtr;

// The shader manager (Vision::Shaders).
class VBASE_IMPEXP VisShaders_cl {
 public:
  // Loads (once per name) a library file; null, with a warning, when missing or bad.
  VShaderEffectLib* LoadShaderLibrary(const char* file);
  // A new effect of that name from the loaded libraries (the first that has it),
  // with the parameter string "Name=v,v,v,v; Name2=...;" applied to the constants
  // of that name (any stage, first registers; a name no pass declares is left);
  // null when no library has it.
  VCompiledEffect* CreateEffect(const char* name, const char* params = nullptr);
  // The default technique of that effect (see CreateEffect); null when none.
  VCompiledTechnique* CreateTechnique(const char* name, const char* params = nullptr);
  // Forgets every loaded library (engine de-init).
  void UnloadAll();

 private:
  const VShaderEffectLib::EffectDef* FindEffect(const char* name) const;
  std::vector<VSmartPtr<VShaderEffectLib>> m_libs;
};

namespace Vision {
VBASE_IMPEXP extern VisShaders_cl Shaders;
}  // namespace Vision
