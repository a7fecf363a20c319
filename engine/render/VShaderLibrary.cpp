// Shader libraries, effects, techniques and shader sets.
#include "engine/render/VShaderLibrary.h"

#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/core/VXmlRoot.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Vision {
VisShaders_cl Shaders;
}  // namespace Vision

// ---- constant tables ---------------------------------------------------------------

namespace {
// Counts the frames begun. Each table compares it with the frame of its own write record to tell
// when that record is stale.
unsigned g_constantFrame = 0;
}  // namespace

void VShaderConstantTable::BeginFrame() { ++g_constantFrame; }

void VShaderConstantTable::Declare(const char* name, int registers, const float* defaults) {
  // Null, empty and already declared names are dropped, so the first declaration's size and
  // defaults stand.
  if (!name || !*name || Find(name)) return;
  Entry entry;
  entry.name = name;
  // Registers are packed into one float array, four per register, in declaration order. Declaring
  // A with 2 registers and then B gives A first register 0 (floats 0 to 7) and B first register 2.
  entry.firstRegister = (int)(m_registers.size() / 4);
  entry.registerCount = std::max(1, registers);
  for (int r = 0; r < entry.registerCount; ++r)
    for (int c = 0; c < 4; ++c) m_registers.push_back(defaults ? defaults[c] : 0.0f);
  m_entries.push_back(entry);
}

const VShaderConstantTable::Entry* VShaderConstantTable::Find(const char* name) const {
  if (!name) return nullptr;
  for (const Entry& e : m_entries)
    if (e.name == name) return &e;
  return nullptr;
}

int VShaderConstantTable::GetRegisterCount(const char* name) const {
  const Entry* e = Find(name);
  return e ? e->registerCount : 0;
}

int VShaderConstantTable::SetRegisters(const char* name, const float* values, int registers) {
  const Entry* e = Find(name);
  if (!e || !values || registers <= 0) return 0;
  // Writes are cut to the constant's own registers. A 2-register constant given 5 registers writes
  // 8 floats, returns 2 and never reaches the next constant.
  const int n = std::min(registers, e->registerCount);
  std::copy(values, values + 4 * n, m_registers.begin() + 4 * e->firstRegister);
  // The record is cleared lazily, at the first write after BeginFrame, so it holds only the
  // current frame's writes. A table not written in the new frame keeps its old record.
  if (m_iWritesFrame != g_constantFrame) {
    m_writes.clear();
    m_iWritesFrame = g_constantFrame;
  }
  Write write;
  write.name = e->name;
  write.registerCount = n;
  write.values.assign(values, values + 4 * n);
  m_writes.push_back(std::move(write));
  return n;
}

bool VShaderConstantTable::GetRegisters(const char* name, float* out, int registers) const {
  const Entry* e = Find(name);
  if (!e || !out) return false;
  // The count is clamped to between 0 and the constant's size, so a negative count reads nothing
  // yet still returns true for a declared constant.
  const int n = std::clamp(registers, 0, e->registerCount);
  std::copy(m_registers.begin() + 4 * e->firstRegister, m_registers.begin() + 4 * (e->firstRegister + n), out);
  return true;
}

// ---- passes, techniques, effects ---------------------------------------------------

VShaderConstantTable* VCompiledShaderPass::GetConstantTable(VShaderStage_e stage) {
  return m_bHasTable[stage] ? &m_tables[stage] : nullptr;
}

const VShaderConstantTable* VCompiledShaderPass::GetConstantTable(VShaderStage_e stage) const {
  return m_bHasTable[stage] ? &m_tables[stage] : nullptr;
}

// Reads the pixel table even when m_bHasTable is false for it; an undeclared table is empty, so
// the answer is then false.
bool VCompiledShaderPass::HasConstant(const char* name) const { return m_tables[VSS_PixelShader].HasConstant(name); }

bool VCompiledShaderPass::SetConstant(const char* name, const float value[4]) {
  // Goes through SetRegisters, so a successful set is also appended to the pixel table's write
  // record.
  return m_tables[VSS_PixelShader].SetSingleParameterF(name, value);
}

bool VCompiledShaderPass::GetConstant(const char* name, float out[4]) const {
  return m_tables[VSS_PixelShader].GetRegisters(name, out, 1);
}

void VTechniqueConfig::AddInclusionTag(const char* tag) {
  if (tag && *tag && !HasInclusionTag(tag)) m_tags.push_back(tag);
}

void VTechniqueConfig::AddInclusionTags(const char* tags) {
  if (!tags) return;
  std::string word;
  for (const char* p = tags;; ++p) {
    // Any separator ends a word. AddInclusionTag drops the empty words from doubled separators and
    // any repeated tag, so "Lightmap;; AlphaTest,Lightmap" gives two tags.
    if (*p == '\0' || *p == ';' || *p == ',' || *p == ' ' || *p == '\t') {
      AddInclusionTag(word.c_str());
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
}

bool VTechniqueConfig::HasInclusionTag(const char* tag) const {
  return tag && std::find(m_tags.begin(), m_tags.end(), tag) != m_tags.end();
}

VCompiledTechnique* VCompiledEffect::GetDefaultTechnique() const {
  for (const VCompiledTechniquePtr& t : m_techniques)
    if (t->GetInclusionTags().empty()) return t.GetPtr();
  return m_techniques.empty() ? nullptr : m_techniques.front().GetPtr();
}

VCompiledTechnique* VCompiledEffect::FindCompatibleTechnique(const VTechniqueConfig* config) const {
  VCompiledTechnique* best = nullptr;
  for (const VCompiledTechniquePtr& t : m_techniques) {
    bool fits = true;
    // A technique with no tags fits any configuration, null included. One with tags needs a
    // non-null config holding every one of them.
    for (const std::string& tag : t->GetInclusionTags()) fits = fits && config && config->HasInclusionTag(tag.c_str());
    // Only a strictly larger tag count replaces the best, so ties keep the earlier one. Against
    // config {Lightmap}, the techniques [], [Lightmap] and [Lightmap, AlphaTest] give the second.
    if (fits && (!best || t->GetInclusionTags().size() > best->GetInclusionTags().size())) best = t.GetPtr();
  }
  return best;
}

// ---- shader sets -------------------------------------------------------------------

void VisShaderSet_cl::SetTechnique(int surface, VCompiledTechnique* technique) {
  if (surface < 0) return;
  // The list stays sorted by surface, so lower_bound finds either the existing entry or the
  // insertion point that keeps the order.
  auto it = std::lower_bound(m_assignments.begin(), m_assignments.end(), surface,
                             [](const Assignment& a, int s) { return a.surface < s; });
  // An existing entry is replaced, or removed for a null technique. A null technique for an
  // unassigned surface changes nothing.
  if (it != m_assignments.end() && it->surface == surface) {
    if (technique)
      it->technique = technique;
    else
      m_assignments.erase(it);
  } else if (technique) {
    m_assignments.insert(it, Assignment{surface, technique});
  }
}

VCompiledTechnique* VisShaderSet_cl::GetTechnique(int surface) const {
  for (const Assignment& a : m_assignments)
    if (a.surface == surface) return a.technique.GetPtr();
  return nullptr;
}

int VisShaderSet_cl::GetShaderAssignmentList(VisDrawCallInfo_t* out, int maxCount) const {
  // A negative maxCount makes n negative, which skips the loop and returns 0, as a null out also
  // does.
  const int n = std::min(maxCount, (int)m_assignments.size());
  for (int i = 0; i < n && out; ++i) {
    out[i].surface = m_assignments[i].surface;
    out[i].technique = m_assignments[i].technique.GetPtr();
  }
  return out ? std::max(n, 0) : 0;
}

VisShaderSet_cl* VisShaderSet_cl::Clone() const {
  auto* copy = new VisShaderSet_cl();
  // Copies the assignment list; the copy points at the same technique objects.
  copy->m_assignments = m_assignments;
  return copy;
}

// ---- the library file --------------------------------------------------------------

namespace {

// "r/g/b/a": one to four numbers; the ones left out keep 'out'.
bool ParseFloats(const char* text, float out[4]) {
  float v[4];
  // sscanf returns how many numbers it read, or EOF for empty text. "0.5/1" fills out[0] and
  // out[1] and leaves out[2] and out[3] as they were.
  int n = std::sscanf(text, "%f/%f/%f/%f", &v[0], &v[1], &v[2], &v[3]);
  if (n < 1) return false;
  for (int i = 0; i < n; ++i) out[i] = v[i];
  return true;
}

// A declared constant of a pass: <constant> (a colour: pixel stage, numbers left out
// are 1), <vertexconstant> or <pixelconstant> (numbers left out are 0).
bool ReadConstant(const TiXmlElement* c, const std::string& technique, VCompiledShaderPass& pass, std::string& error) {
  const std::string tag = c->Value();
  VShaderStage_e stage = VSS_PixelShader;
  // A <constant> starts from all ones, so value="1/0" gives 1, 0, 1, 1. The stage-specific tags
  // start from zeros instead.
  float value[4] = {1, 1, 1, 1};
  if (tag == "vertexconstant" || tag == "pixelconstant") {
    stage = tag == "vertexconstant" ? VSS_VertexShader : VSS_PixelShader;
    std::fill(value, value + 4, 0.0f);
  } else if (tag != "constant") {
    // Other child elements of a pass are skipped without error.
    return true;
  }
  const char* name = c->Attribute("name");
  if (!name || !*name) {
    error = "technique " + technique + ": a constant without a name";
    return false;
  }
  const char* text = c->Attribute("value");
  if (text && !ParseFloats(text, value)) {
    error = "technique " + technique + ": constant " + name + " has no numbers in '" + text + "'";
    return false;
  }
  int registers = 1;
  if (const char* r = c->Attribute("registers")) {
    char* end = nullptr;
    const long n = std::strtol(r, &end, 10);
    // No digits, trailing characters, or a count outside 1 to 4096 each fail the whole library
    // load.
    if (end == r || *end || n < 1 || n > 4096) {
      error = "technique " + technique + ": constant " + name + " has a bad register count '" + r + "'";
      return false;
    }
    registers = (int)n;
  }
  // Declare drops a name repeated in the same stage, so its first declaration wins. Marking the
  // table makes GetConstantTable return it.
  pass.m_tables[stage].Declare(name, registers, value);
  pass.m_bHasTable[stage] = true;
  return true;
}

bool ReadTechnique(const TiXmlElement* t, const char* defaultName, VShaderTechniqueDef& def, std::string& error) {
  const char* name = t->Attribute("name");
  // Techniques inside an effect fall back to the effect's name; top-level ones get no fallback.
  if (!name || !*name) name = defaultName;
  if (!name || !*name) {
    error = "a technique without a name";
    return false;
  }
  def.name = name;
  // Parsed through VTechniqueConfig, so library tags follow the same separator and duplicate rules
  // as runtime configurations.
  VTechniqueConfig tags(t->Attribute("inclusion"));
  def.inclusionTags = tags.GetInclusionTags();
  for (const TiXmlElement* p = t->FirstChildElement("pass"); p; p = p->NextSiblingElement("pass")) {
    VCompiledShaderPass pass;
    if (const char* program = p->Attribute("program")) pass.m_sProgram = program;
    for (const TiXmlElement* c = p->FirstChildElement(); c; c = c->NextSiblingElement())
      if (!ReadConstant(c, def.name, pass, error)) return false;
    def.passes.push_back(pass);
  }
  if (def.passes.empty()) {
    error = "technique " + def.name + " has no pass";
    return false;
  }
  return true;
}

// Reads the library text into 'lib'; false with the reason in 'error'.
bool ReadLibrary(const char* text, VShaderEffectLib& lib, std::string& error) {
  TiXmlDocument doc;
  const TiXmlElement* root = VParseXmlRoot(doc, text, "shaderlib", error);
  if (!root) return false;
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string tag = e->Value();
    VShaderEffectLib::EffectDef effect;
    if (tag == "technique") {
      VShaderTechniqueDef def;
      if (!ReadTechnique(e, nullptr, def, error)) return false;
      effect.name = def.name;
      effect.techniques.push_back(def);
    } else if (tag == "effect") {
      const char* name = e->Attribute("name");
      if (!name || !*name) {
        error = "an effect without a name";
        return false;
      }
      effect.name = name;
      for (const TiXmlElement* t = e->FirstChildElement("technique"); t; t = t->NextSiblingElement("technique")) {
        VShaderTechniqueDef def;
        if (!ReadTechnique(t, name, def, error)) return false;
        effect.techniques.push_back(def);
      }
      if (effect.techniques.empty()) {
        error = std::string("effect ") + name + " has no technique";
        return false;
      }
    } else {
      // Unknown top-level elements are skipped and add no effect.
      continue;
    }
    lib.m_effects.push_back(effect);
  }
  // A library that yields no effect counts as failed. So a stored library always has at least one
  // effect, and each effect at least one technique.
  if (lib.m_effects.empty()) {
    error = "no technique";
    return false;
  }
  return true;
}

// "Name=v,v,v,v; Name2=v;": sets each named constant's first register in every
// pass and stage that declares it (numbers left out keep their values).
void ApplyParams(const char* params, VCompiledTechnique& technique) {
  if (!params) return;
  std::string text = params;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    start = end + 1;
    const size_t eq = item.find('=');
    // Items without '=' are skipped. After a final ';', start reaches the end of the text, so no
    // empty item is read.
    if (eq == std::string::npos) continue;
    std::string name = item.substr(0, eq);
    name.erase(0, name.find_first_not_of(" \t"));
    // Trims spaces and tabs on both sides; an all-blank name becomes empty and matches nothing.
    name.erase(name.find_last_not_of(" \t") + 1);
    for (VCompiledShaderPass& pass : technique.m_passes)
      for (VShaderConstantTable& table : pass.m_tables) {
        float value[4] = {0, 0, 0, 0};
        // The current first register is read first, so numbers left out keep their values. Tables
        // that do not declare the name are skipped.
        if (!table.GetRegisters(name.c_str(), value, 1)) continue;
        // Spaces in the format match any whitespace, including none: "Color= 1 ,0.5" reads 1 and
        // 0.5 and keeps the third and fourth values.
        const int n = std::sscanf(item.c_str() + eq + 1, "%f , %f , %f , %f", &value[0], &value[1], &value[2], &value[3]);
        if (n >= 1) table.SetRegisters(name.c_str(), value, 1);
        table.ClearWrites();  // the creation's values are defaults, not writes
      }
  }
}

}  // namespace

VShaderEffectLib* VisShaders_cl::LoadShaderLibrary(const char* file) {
  if (!file || !*file) return nullptr;
  // Libraries are compared by cache key, so one file named two ways is loaded once and the earlier
  // object is returned.
  const std::string key = VFileHelper::GetCacheKey(file);
  for (const VSmartPtr<VShaderEffectLib>& lib : m_libs)
    if (VFileHelper::GetCacheKey(lib->GetFilename()) == key) return lib.GetPtr();
  std::string text;
  if (!Vision::File.ReadTextFile(file, text)) {
    Vision::Error.Warning("Shader library %s not found", file);
    return nullptr;
  }
  VSmartPtr<VShaderEffectLib> lib = new VShaderEffectLib();
  lib->m_sFile = file;
  std::string error;
  if (!ReadLibrary(text.c_str(), *lib, error)) {
    Vision::Error.Warning("Shader library %s not loaded: %s", file, error.c_str());
    return nullptr;
  }
  // Only libraries read successfully are kept, so a missing or bad file is tried again on a later
  // call.
  m_libs.push_back(lib);
  return lib.GetPtr();
}

const VShaderEffectLib::EffectDef* VisShaders_cl::FindEffect(const char* name) const {
  if (!name || !*name) return nullptr;
  for (const VSmartPtr<VShaderEffectLib>& lib : m_libs)
    for (const VShaderEffectLib::EffectDef& def : lib->m_effects)
      if (def.name == name) return &def;
  return nullptr;
}

namespace {

VCompiledTechnique* BuildTechnique(const VShaderTechniqueDef& def, const char* params) {
  auto* technique = new VCompiledTechnique();
  technique->m_sName = def.name.c_str();
  // Passes and their constant tables are copied from the definition. Parameters and later writes
  // therefore touch only this technique, never the library's defaults or other creations.
  technique->m_passes = def.passes;
  technique->m_inclusionTags = def.inclusionTags;
  technique->m_sParams = params ? params : "";
  ApplyParams(params, *technique);
  return technique;
}

}  // namespace

VCompiledEffect* VisShaders_cl::CreateEffect(const char* name, const char* params) {
  const VShaderEffectLib::EffectDef* def = FindEffect(name);
  if (!def) {
    // Without any library the loader has warned already.
    if (name && *name && !m_libs.empty()) Vision::Error.Warning("Shader effect %s is in no loaded library", name);
    return nullptr;
  }
  auto* effect = new VCompiledEffect();
  effect->m_sName = name;
  effect->m_sParams = params ? params : "";
  for (const VShaderTechniqueDef& t : def->techniques) effect->m_techniques.push_back(BuildTechnique(t, params));
  return effect;
}

VCompiledTechnique* VisShaders_cl::CreateTechnique(const char* name, const char* params) {
  const VShaderEffectLib::EffectDef* def = FindEffect(name);
  if (!def) {
    if (name && *name && !m_libs.empty()) Vision::Error.Warning("Shader technique %s is in no loaded library", name);
    return nullptr;
  }
  // The default technique: the first that requires no tag, else the first.
  const VShaderTechniqueDef* chosen = &def->techniques.front();
  // The front() taken above is valid because ReadLibrary refuses an effect without any technique.
  for (const VShaderTechniqueDef& t : def->techniques)
    if (t.inclusionTags.empty()) {
      chosen = &t;
      break;
    }
  return BuildTechnique(*chosen, params);
}

// Techniques already created keep working, since they hold their own copies of the passes.
void VisShaders_cl::UnloadAll() { m_libs.clear(); }
