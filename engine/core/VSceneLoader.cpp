// Reads a scene file of our own XML format and builds its entities in the emptied
// world; a scene named by a player's file names only files under the data folders.
#include "engine/core/VisWorld.h"

#include "engine/base/VisError.h"
#include "engine/base/VType.h"
#include "engine/base/VarTable.h"
#include "engine/base/VisFile.h"
#include "engine/core/VSceneEntities.h"
#include "engine/core/VScriptManager.h"
#include "engine/core/VTextValues.h"
#include "engine/core/VXmlRoot.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisGame.h"
#include "engine/core/VisPath.h"
#include "engine/core/VisLightSource.h"
#include "engine/core/VisTriggerSourceComponent.h"
#include "engine/core/VisTriggerTargetComponent.h"
#include "engine/core/VisionApp.h"
#include "engine/render/IVRendererNode.h"
#include "engine/render/VPostProcessingBaseComponent.h"
#include "engine/render/VisRenderer.h"

#include <tinyxml.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// In and out are the node's tangents; curved becomes true when either is given, and a missing one
// stays zero.
struct PathNodeDesc {
  VisVector_cl position{0, 0, 0}, in{0, 0, 0}, out{0, 0, 0};
  bool curved = false;
};

// Key may be empty; nodes keep the order of their node elements.
struct PathDesc {
  std::string key;
  bool closed = false;
  std::vector<PathNodeDesc> nodes;
};

// Defaults apply to each absent attribute; keys hold the colour curve spread over one period.
struct LightDesc {
  std::string key;
  VisVector_cl position{0, 0, 0}, color{1, 1, 1};
  float radius = 100.0f, period = 1.0f;
  std::vector<VisVector_cl> keys;
};

// A trigger link: source component of one entity to target component of another.
struct LinkDesc {
  // From and to are entity keys, source and target are component names on those entities.
  std::string from, source, to, target;
  // Kept so warnings raised later, when the link is created, can point at the element.
  int line = 0;
};

// <postprocess class=".." active="0|1"> with <var name=".." value=".."/> children.
struct PostProcessDesc {
  int line = 0;
  std::string className;
  bool active = true;
  std::vector<std::pair<std::string, std::string>> vars;
};

// The whole file is read into this first, so a read error is reported before the current world is
// touched.
struct SceneDesc {
  std::vector<PostProcessDesc> postProcesses;
  std::string script;
  bool hasTerrain = false;
  // Used only for a flat terrain; a height field ignores it.
  float terrainHeight = 0.0f;
  // Height field (size given): origin corner, size, samples, heights row by row.
  bool heightField = false;
  VisVector_cl terrainOrigin{0, 0, 0};
  float terrainSize[2] = {0, 0};
  // Two samples per axis is the smallest grid, the corners only.
  int terrainSamples[2] = {2, 2};
  std::vector<float> terrainHeights;
  std::vector<VSceneEntityDesc> entities;
  std::vector<LightDesc> lights;
  std::vector<LinkDesc> links;
  std::vector<PathDesc> paths;
};

// A missing attribute reads as "", so callers that must tell absent from empty check e->Attribute
// first.
const char* Attr(const TiXmlElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v ? v : "";
}

// "a/b" of two numbers.
bool ParsePair(const char* text, float out[2]) {
  // Split at the first slash: "64/32" gives 64 and 32; text without a slash or null fails.
  const std::string t = text ? text : "";
  const size_t slash = t.find('/');
  if (slash == std::string::npos) return false;
  return VParseFloat(t.substr(0, slash).c_str(), out[0]) && VParseFloat(t.substr(slash + 1).c_str(), out[1]);
}

// <terrain height="h"/> (flat, endless) or <terrain origin="x/y/z" size="sx/sy"
// samples="nx/ny" heights="h h ..."/> (a height field; without samples a flat one).
bool ReadTerrain(const TiXmlElement* e, SceneDesc& scene, std::string& error) {
  const std::string where = "line " + std::to_string(e->Row()) + ": ";
  // A height attribute is read even for a height field but is used only by a flat terrain.
  scene.hasTerrain = true;
  if (e->Attribute("height") && !VParseFloat(Attr(e, "height"), scene.terrainHeight)) {
    error = where + "terrain height \"" + Attr(e, "height") + "\" is not a number";
    return false;
  }
  // Without size the terrain is flat; origin, samples or heights on their own are an error rather
  // than being ignored.
  if (!e->Attribute("size")) {
    if (e->Attribute("origin") || e->Attribute("samples") || e->Attribute("heights")) {
      error = where + "a terrain height field needs a size";
      return false;
    }
    return true;
  }
  scene.heightField = true;
  if (e->Attribute("origin") && !VParseVector3(Attr(e, "origin"), scene.terrainOrigin)) {
    error = where + "terrain origin \"" + Attr(e, "origin") + "\" is not x/y/z";
    return false;
  }
  // Written as !(size > 0) so a NaN size is refused along with zero and negatives.
  if (!ParsePair(Attr(e, "size"), scene.terrainSize) || !(scene.terrainSize[0] > 0) || !(scene.terrainSize[1] > 0)) {
    error = where + "terrain size \"" + Attr(e, "size") + "\" is not a positive x/y";
    return false;
  }
  float samples[2] = {2, 2};
  // Samples are parsed as floats and must be whole numbers from 2 to 4096 on each axis: "3.5/4"
  // and "1/8" are refused, "3/4" gives a 3 by 4 grid.
  if (e->Attribute("samples") &&
      (!ParsePair(Attr(e, "samples"), samples) || samples[0] < 2 || samples[1] < 2 || samples[0] > 4096 ||
       samples[1] > 4096 || samples[0] != std::floor(samples[0]) || samples[1] != std::floor(samples[1]))) {
    error = where + "terrain samples \"" + Attr(e, "samples") + "\" is not two whole numbers from 2 to 4096";
    return false;
  }
  scene.terrainSamples[0] = (int)samples[0];
  scene.terrainSamples[1] = (int)samples[1];
  // The expected height count, at most 4096 x 4096 = 16777216.
  const size_t count = (size_t)scene.terrainSamples[0] * (size_t)scene.terrainSamples[1];
  if (!e->Attribute("heights")) {
    // No heights means a flat field of zeros with the full sample count.
    scene.terrainHeights.assign(count, 0.0f);
    return true;
  }
  const char* p = Attr(e, "heights");
  // Heights are separated by spaces, tabs or line breaks.
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (!*p) break;
    char* end = nullptr;
    // errno is cleared so a strtof overflow, reported as ERANGE, is caught below.
    errno = 0;
    const float h = std::strtof(p, &end);
    if (end == p || errno != 0 || !std::isfinite(h) || scene.terrainHeights.size() >= count) {
      scene.terrainHeights.push_back(0.0f);  // count mismatch reported below
      break;
    }
    scene.terrainHeights.push_back(h);
    p = end;
  }
  // With samples 3/4 exactly 12 heights are expected, row by row.
  if (scene.terrainHeights.size() != count) {
    error = where + "terrain heights are not " + std::to_string(count) + " numbers";
    return false;
  }
  return true;
}

// <path key="..." closed="1"><node position="x/y/z" in="x/y/z" out="x/y/z"/></path>
bool ReadPath(const TiXmlElement* e, PathDesc& d, std::string& error) {
  const std::string where = "line " + std::to_string(e->Row()) + ": ";
  // A missing key gives an empty key.
  d.key = Attr(e, "key");
  if (e->Attribute("closed")) {
    const std::string closed = Attr(e, "closed");
    // Only the exact strings "0" and "1" are accepted; "true" or "2" fail the scene.
    if (closed != "0" && closed != "1") {
      error = where + "path closed \"" + closed + "\" is not 0 or 1";
      return false;
    }
    d.closed = closed == "1";
  }
  // Children other than node elements are ignored.
  for (const TiXmlElement* n = e->FirstChildElement("node"); n; n = n->NextSiblingElement("node")) {
    PathNodeDesc node;
    const std::string at = "line " + std::to_string(n->Row()) + ": ";
    if (!VParseVector3(Attr(n, "position"), node.position)) {
      error = at + "path node position \"" + Attr(n, "position") + "\" is not x/y/z";
      return false;
    }
    // In and out are optional; either one present marks the node curved.
    for (const char* name : {"in", "out"}) {
      if (!n->Attribute(name)) continue;
      // The first letter tells whether the in or the out tangent is meant.
      if (!VParseVector3(Attr(n, name), name[0] == 'i' ? node.in : node.out)) {
        error = at + "path node " + name + " \"" + Attr(n, name) + "\" is not x/y/z";
        return false;
      }
      node.curved = true;
    }
    d.nodes.push_back(node);
  }
  return true;
}

void CreatePath(const PathDesc& d) {
  // The path is created with room for its node count, then filled in document order.
  VisPath_cl* path = new VisPath_cl((int)d.nodes.size(), d.closed);
  path->SetObjectKey(d.key.c_str());
  for (const PathNodeDesc& n : d.nodes)
    path->AddPathNode(new VisPathNode_cl(n.position, n.in, n.out, n.curved ? VIS_PATHNODE_BEZIER : VIS_PATHNODE_LINEAR));
  Vision::Game.AddScenePath(path);
}

// Colours are red/green/blue, each 0 or more (above 1 brightens).
bool ParseColor(const char* text, VisVector_cl& out) {
  // Any negative component is refused; there is no upper limit.
  return VParseVector3(text, out) && out.x >= 0 && out.y >= 0 && out.z >= 0;
}

// <light key=".." position="x/y/z" color="r/g/b" radius="r" period="s"> with
// <key color="r/g/b"/> children: the colour curve over one period.
bool ReadLight(const TiXmlElement* e, LightDesc& d, std::string& error) {
  const std::string where = "line " + std::to_string(e->Row()) + ": ";
  d.key = Attr(e, "key");
  // Every attribute is optional; an absent one keeps its LightDesc default.
  if (e->Attribute("position") && !VParseVector3(Attr(e, "position"), d.position)) {
    error = where + "light position \"" + Attr(e, "position") + "\" is not x/y/z";
    return false;
  }
  if (e->Attribute("color") && !ParseColor(Attr(e, "color"), d.color)) {
    error = where + "light color \"" + Attr(e, "color") + "\" is not r/g/b of numbers from 0";
    return false;
  }
  // The !(... > 0) form refuses zero, negatives and NaN alike.
  if (e->Attribute("radius") && !(VParseFloat(Attr(e, "radius"), d.radius) && d.radius > 0)) {
    error = where + "light radius \"" + Attr(e, "radius") + "\" is not a positive number";
    return false;
  }
  if (e->Attribute("period") && !(VParseFloat(Attr(e, "period"), d.period) && d.period > 0)) {
    error = where + "light period \"" + Attr(e, "period") + "\" is not a positive number";
    return false;
  }
  // Key colours keep document order; any bad key fails the scene.
  for (const TiXmlElement* k = e->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
    VisVector_cl c;
    if (!ParseColor(Attr(k, "color"), c)) {
      error = "line " + std::to_string(k->Row()) + ": light key color \"" + Attr(k, "color") +
              "\" is not r/g/b of numbers from 0";
      return false;
    }
    d.keys.push_back(c);
  }
  return true;
}

void CreateLight(const LightDesc& d) {
  auto* light = new VisLightSource_cl();
  light->SetKey(d.key.c_str());
  light->SetPosition(d.position);
  light->SetColor(d.color);
  light->SetRadius(d.radius);
  // Without keys the light keeps its fixed colour and the period is unused.
  if (!d.keys.empty()) light->SetColorAnimation(d.keys, d.period);
  Vision::World.AddLightSource(light);
}

// <link from="key" source="name" to="key" target="name"/>
bool ReadLink(const TiXmlElement* e, LinkDesc& d, std::string& error) {
  // The row is stored for the warning CreateLink may give later.
  d.line = e->Row();
  d.from = Attr(e, "from");
  d.source = Attr(e, "source");
  d.to = Attr(e, "to");
  d.target = Attr(e, "target");
  // All four attributes are required and must be non-empty.
  if (d.from.empty() || d.source.empty() || d.to.empty() || d.target.empty()) {
    error = "line " + std::to_string(d.line) + ": <link> needs from, source, to and target";
    return false;
  }
  return true;
}

// The named component of that class on the entity, made and attached when missing.
template <class T>
T* NamedTriggerComponent(VisBaseEntity_cl* entity, const std::string& name) {
  // The first component of class T with that name is reused, so several links may share one source
  // or target component.
  for (int i = 0; i < entity->GetComponentCount(); ++i) {
    auto* c = dynamic_cast<T*>(entity->GetComponent(i));
    if (c && name == c->GetComponentName()) return c;
  }
  auto* c = new T(name.c_str());
  // If the entity refuses the component it is deleted and null is returned, which is passed to
  // Link as it is.
  if (entity->AddComponent(c)) return c;
  delete c;
  return nullptr;
}

void CreateLink(const LinkDesc& d) {
  // Entities are found by key; LoadScene creates links only after every entity exists.
  VisBaseEntity_cl* from = Vision::Game.SearchEntity(d.from.c_str());
  VisBaseEntity_cl* to = Vision::Game.SearchEntity(d.to.c_str());
  if (!from || !to) {
    Vision::Error.Warning("Scene: line %d: link between \"%s\" and \"%s\" skipped: no such entity", d.line,
                          d.from.c_str(), d.to.c_str());
    return;
  }
  VisTriggerSourceComponent_cl::Link(NamedTriggerComponent<VisTriggerSourceComponent_cl>(from, d.source),
                                     NamedTriggerComponent<VisTriggerTargetComponent_cl>(to, d.target));
}

bool ReadPostProcess(const TiXmlElement* e, PostProcessDesc& d, std::string& error) {
  d.line = e->Row();
  const std::string at = "line " + std::to_string(d.line) + ": ";
  d.className = Attr(e, "class");
  if (d.className.empty()) {
    error = at + "<postprocess> without a class";
    return false;
  }
  // An absent active attribute means active.
  const std::string active = e->Attribute("active") ? Attr(e, "active") : "1";
  if (active != "0" && active != "1") {
    error = at + "postprocess active \"" + active + "\" is not 0 or 1";
    return false;
  }
  d.active = active == "1";
  for (const TiXmlElement* v = e->FirstChildElement("var"); v; v = v->NextSiblingElement("var")) {
    // A var needs a non-empty name; its value may be empty.
    if (!v->Attribute("name") || !*v->Attribute("name")) {
      error = "line " + std::to_string(v->Row()) + ": var without a name";
      return false;
    }
    d.vars.emplace_back(Attr(v, "name"), Attr(v, "value"));
  }
  return true;
}

// Puts the post-process on the main renderer node; one of a class already there
// takes the scene's values instead of a second one being made.
void CreatePostProcess(const PostProcessDesc& d) {
  // Post-processes always go on renderer node 0.
  IVRendererNode* node = Vision::Renderer.GetRendererNode(0);
  if (!node) {
    Vision::Error.Warning("Scene: line %d: post-process %s skipped: no renderer node", d.line, d.className.c_str());
    return;
  }
  const VType* type = VType::FindType(d.className.c_str());
  // The class must exist, be creatable and derive from VPostProcessingBaseComponent; otherwise it
  // is skipped with a warning.
  if (!type || !type->CanCreate() || !type->IsDerivedFrom(VPostProcessingBaseComponent::GetClassTypeId())) {
    Vision::Error.Warning("Scene: line %d: %s is no post-process class", d.line, d.className.c_str());
    return;
  }
  auto* existing = static_cast<VPostProcessingBaseComponent*>(node->GetComponentOfType(type, true));
  auto* pp = existing ? existing : static_cast<VPostProcessingBaseComponent*>(type->CreateInstance());
  // Variables are set before the component is added, or onto the component that is already there.
  for (const auto& [name, value] : d.vars) pp->SetVariable(name.c_str(), value.c_str());
  if (!existing) {
    // Active is set before adding and again after initialisation, so the scene's value is the
    // final state.
    pp->SetActive(d.active);
    if (!node->AddComponent(pp)) {
      // A component the node refuses is deleted and never initialised.
      delete pp;
      return;
    }
    pp->InitializePostProcessor();
  }
  pp->SetActive(d.active);
}

bool ReadScene(const std::string& text, SceneDesc& scene, std::string& error) {
  TiXmlDocument doc;
  // The root must be a scene element; otherwise error says why and nothing is read.
  const TiXmlElement* root = VParseXmlRoot(doc, text.c_str(), "scene", error);
  if (!root) return false;
  // An absent script reads as empty and loads no script.
  scene.script = Attr(root, "script");
  // Elements are read in document order; the first bad element stops the read with its error,
  // while unknown ones only warn.
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string tag = e->ValueStr();
    if (tag == "entity") {
      VSceneEntityDesc d;
      if (!VReadSceneEntity(e, d, error)) return false;
      scene.entities.push_back(std::move(d));
    } else if (tag == "path") {
      PathDesc d;
      if (!ReadPath(e, d, error)) return false;
      scene.paths.push_back(std::move(d));
    } else if (tag == "light") {
      LightDesc d;
      if (!ReadLight(e, d, error)) return false;
      scene.lights.push_back(std::move(d));
    } else if (tag == "link") {
      LinkDesc d;
      if (!ReadLink(e, d, error)) return false;
      scene.links.push_back(std::move(d));
    } else if (tag == "postprocess") {
      PostProcessDesc d;
      if (!ReadPostProcess(e, d, error)) return false;
      scene.postProcesses.push_back(std::move(d));
    } else if (tag == "terrain") {
      if (!ReadTerrain(e, scene, error)) return false;
    } else {
      Vision::Error.Warning("Scene: line %d: unknown element <%s> ignored", e->Row(), tag.c_str());
    }
  }
  return true;
}

void ReportStatus(int status, float percent, const char* message) {
  // Without an application object no status is reported.
  if (VisionApp_cl* app = Vision::GetApplication()) app->OnLoadWorldStatus(status, percent, message);
}

// What the innermost PlayerFileScope names; null outside every scope.
const char* g_playerFileFrom = nullptr;

// Reads the scene file (a name without an extension gets ".vscene"); false with the
// error. Inside a PlayerFileScope a foreign name is refused, and so logged, before
// it is opened: `refused` tells.
bool ReadSceneFile(const char* file, std::string& name, SceneDesc& scene, std::string& error, bool& refused) {
  // Reset first so only a refusal leaves it true.
  refused = false;
  if (!file || !*file) {
    error = "no scene file given";
    return false;
  }
  // The name is checked before the file is opened, so a refused name is never read.
  if (g_playerFileFrom && !VFileHelper::IsDataFileName(file, g_playerFileFrom)) {
    refused = true;
    error = "the name lies outside the data folders";
    return false;
  }
  std::string text;
  name = file;
  bool found = Vision::File.ReadTextFile(name.c_str(), text);
  // The ".vscene" retry happens only when the first read fails and the name has no extension:
  // "level1" is tried as "level1.vscene", "level1.xml" is not retried.
  if (!found && !*VFileHelper::GetExtension(file)) {
    name += ".vscene";
    found = Vision::File.ReadTextFile(name.c_str(), text);
  }
  if (!found) {
    error = "the file was not found in the data folders";
    return false;
  }
  // On success name is the name actually read, with any added extension.
  return ReadScene(text, scene, error);
}

// These overloads let FileVariablesAreDataFiles read names and values from entity vars and from
// post-process pairs alike.
const std::string& VarName(const VSceneVarDesc& v) { return v.name; }
const std::string& VarValue(const VSceneVarDesc& v) { return v.value; }
const std::string& VarName(const std::pair<std::string, std::string>& v) { return v.first; }
const std::string& VarValue(const std::pair<std::string, std::string>& v) { return v.second; }

// The values of the class's file variables among vars lie under the data folders.
template <class Var>
bool FileVariablesAreDataFiles(const std::string& className, const std::vector<Var>& vars, const char* from) {
  VType* type = VType::FindType(className.c_str());
  VARTABLE* table = type ? type->GetVarTable() : nullptr;
  // An unknown class or one without a variable table has nothing to check and passes.
  if (!table) return true;
  for (const Var& v : vars) {
    const VisVariable_cl* variable = table->Find(VarName(v).c_str());
    // Only variables the class declares with a file type are checked; unknown names and other
    // types pass.
    if (variable && VULPTypeIsFile(variable->type) && !VFileHelper::IsDataFileName(VarValue(v).c_str(), from))
      return false;
  }
  return true;
}

// Every file the scene names lies under the data folders; false at the first that
// does not, whose refusal is the one log line.
bool NamesOnlyDataFiles(const SceneDesc& scene, const char* from) {
  if (!VFileHelper::IsDataFileName(scene.script.c_str(), from)) return false;
  for (const VSceneEntityDesc& e : scene.entities) {
    // Entity models and the file variables of the entity class and each of its components are all
    // checked.
    if (!VFileHelper::IsDataFileName(e.model.c_str(), from) || !FileVariablesAreDataFiles(e.className, e.vars, from))
      return false;
    for (const VSceneComponentDesc& c : e.components)
      if (!FileVariablesAreDataFiles(c.className, c.vars, from)) return false;
  }
  for (const PostProcessDesc& p : scene.postProcesses)
    if (!FileVariablesAreDataFiles(p.className, p.vars, from)) return false;
  return true;
}

}  // namespace

// The previous value is saved so scopes nest; a null source becomes "?" so the scope still
// enforces the data-folder check.
VSceneLoader::PlayerFileScope::PlayerFileScope(const char* from) : m_previous(g_playerFileFrom) {
  g_playerFileFrom = from ? from : "?";
}

// Restores the enclosing scope's value, or null after the outermost one.
VSceneLoader::PlayerFileScope::~PlayerFileScope() { g_playerFileFrom = m_previous; }

bool VSceneLoader::CheckScene(const char* file) {
  std::string name, error;
  SceneDesc scene;
  bool refused = false;
  if (!ReadSceneFile(file, name, scene, error, refused)) {
    // A refusal has already logged its own line, so only other failures are logged here.
    if (!refused) Vision::Error.Warning("Scene \"%s\": %s", file ? file : "", error.c_str());
    return false;
  }
  // Outside every scope the named files are not checked; the world is never changed here.
  return !g_playerFileFrom || NamesOnlyDataFiles(scene, g_playerFileFrom);
}

bool VSceneLoader::LoadScene(const char* file) {
  // Cleared so a success leaves no earlier error behind.
  m_lastError.Reset();
  if (!file || !*file) {
    m_status = STATUS_FAILED;
    m_lastError = "No scene file given";
    Vision::Error.Warning("%s", m_lastError.AsChar());
    return false;
  }
  std::string name, error;
  SceneDesc scene;
  bool refused = false;
  if (ReadSceneFile(file, name, scene, error, refused) && g_playerFileFrom &&
      !NamesOnlyDataFiles(scene, g_playerFileFrom)) {
    refused = true;
    error = "it names a file outside the data folders";
  }
  // A failure from either step is recognised by a non-empty error message.
  if (!error.empty()) {
    m_status = STATUS_FAILED;
    m_lastError.Format("Scene \"%s\": %s", file, error.c_str());
    // A refusal has had its line.
    if (!refused) Vision::Error.Warning("%s", m_lastError.AsChar());
    ReportStatus(STATUS_FAILED, 0.0f, m_lastError.AsChar());
    return false;
  }

  // The current world is unloaded only after the whole file has been read and checked, so a bad
  // scene leaves it in place.
  Vision::World.UnloadWorld();
  m_status = STATUS_LOADING;
  ReportStatus(STATUS_LOADING, 0.0f, name.c_str());

  // A height field wins over a flat height when both were given.
  if (scene.heightField)
    Vision::World.SetHeightFieldTerrain(scene.terrainOrigin, scene.terrainSize[0], scene.terrainSize[1],
                                        scene.terrainSamples[0], scene.terrainSamples[1], scene.terrainHeights);
  else if (scene.hasTerrain)
    Vision::World.SetFlatTerrain(scene.terrainHeight);
  if (!scene.script.empty()) {
    // A scene without its script still loads, like every other missing resource.
    IVScriptInstance* script = Vision::GetScriptManager()->CreateScriptInstanceFromFile(scene.script.c_str());
    if (script)
      Vision::World.SetSceneScript(script);
    else
      Vision::Error.Warning("Scene \"%s\": script %s could not be loaded", file, scene.script.c_str());
  }
  // Lights and paths are created before any entity.
  for (const LightDesc& d : scene.lights) CreateLight(d);
  // Paths first: entities may look theirs up when they start.
  for (const PathDesc& d : scene.paths) CreatePath(d);
  int created = 0;
  std::vector<std::pair<VisBaseEntity_cl*, const VSceneEntityDesc*>> children;
  for (const VSceneEntityDesc& d : scene.entities) {
    // An entity that cannot be created is skipped and not counted.
    VisBaseEntity_cl* entity = VCreateSceneEntity(d, "Scene");
    if (!entity) continue;
    ++created;
    // The description pointer stays valid because scene.entities is not changed while loading.
    if (!d.parent.empty()) children.emplace_back(entity, &d);
  }
  // Parents may come later in the file.
  for (auto& [child, d] : children) {
    // A missing parent leaves the child unattached, with a warning naming its line.
    if (VisBaseEntity_cl* parent = Vision::Game.SearchEntity(d->parent.c_str()))
      child->AttachToParent(parent);
    else
      Vision::Error.Warning("Scene: line %d: parent \"%s\" not found", d->line, d->parent.c_str());
  }
  // Links come after every entity exists and is parented, so SearchEntity can find both ends.
  for (const LinkDesc& d : scene.links) CreateLink(d);
  for (const PostProcessDesc& d : scene.postProcesses) CreatePostProcess(d);

  // The name actually read is stored, e.g. "level1.vscene" when "level1" was asked for.
  Vision::World.SetSceneFile(name.c_str());
  m_status = STATUS_FINISHED;
  ReportStatus(STATUS_FINISHED, 100.0f, name.c_str());
  // The count excludes entities that could not be created.
  Vision::Error.SystemMessage("Scene \"%s\" loaded: %d entities", name.c_str(), created);

  // Listeners set themselves up on the new scene, the late ones after them.
  Vision::Callbacks.OnAfterSceneLoaded.TriggerCallbacks();
  // Runs after every OnAfterSceneLoaded listener has finished.
  Vision::Callbacks.OnAfterSceneLoadedLate.TriggerCallbacks();
  return true;
}

// Loading happens at once inside LoadScene.
void VSceneLoader::Tick() {}
