// Transition tables and the component that plays their states.
#include "engine/core/VTransitionStateMachine.h"

#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/core/VTextValues.h"
#include "engine/core/VXmlRoot.h"
#include "engine/core/VisAnimConfig.h"
#include "engine/core/VisBaseEntity.h"
#include "engine/core/VisSkeletalAnimControl.h"

#include <tinyxml.h>

#include <cstring>
#include <string>
#include <unordered_map>

namespace {
// One reference each; the tables live until purged or the program ends. The map is
// never destroyed, so what it holds at exit is still held, not lost.
std::unordered_map<std::string, VTransitionTable_cl*>& SharedTables() {
  static auto* tables = new std::unordered_map<std::string, VTransitionTable_cl*>();
  return *tables;
}
}  // namespace

// Clears the states first, so every failing return below leaves the table empty; new states are
// collected in a local vector and moved in only once the whole document has been read.
bool VTransitionTable_cl::LoadFromXml(const char* text) {
  m_states.clear();
  TiXmlDocument doc;
  std::string error;
  const TiXmlElement* root = VParseXmlRoot(doc, text, "transitions", error);
  // The name only labels warnings; a table built without a file reports "(text)".
  const char* file = m_sFile.IsEmpty() ? "(text)" : m_sFile.AsChar();
  if (!root) {
    Vision::Error.Warning("Transition table %s: %s", file, error.c_str());
    return false;
  }
  std::vector<State> states;
  // Children other than <state> produce a warning and are skipped without failing the load,
  // whereas any malformed state stops it.
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (std::strcmp(e->Value(), "state") != 0) {
      Vision::Error.Warning("Transition table %s: unknown element <%s> skipped", file, e->Value());
      continue;
    }
    State s;
    const char* name = e->Attribute("name");
    if (!name || !*name) {
      Vision::Error.Warning("Transition table %s: a state without a name", file);
      return false;
    }
    s.name = name;
    const char* sequence = e->Attribute("sequence");
    // A missing or empty sequence attribute falls back to the state's own name, so <state
    // name="walk"/> plays the sequence "walk".
    s.sequence = (sequence && *sequence) ? sequence : name;
    // Without a loop attribute the State default (true) stands; only exactly "1" or "0" is
    // accepted, so "true" or " 1" fails the whole load.
    if (const char* loop = e->Attribute("loop")) {
      if (std::strcmp(loop, "1") == 0) s.loop = true;
      else if (std::strcmp(loop, "0") == 0) s.loop = false;
      else {
        Vision::Error.Warning("Transition table %s: state %s has loop \"%s\" (0 or 1)", file, name, loop);
        return false;
      }
    }
    if (const char* speed = e->Attribute("speed")) {
      // The text must parse as a whole finite number above zero: "0.5" gives 0.5, while "0", "-1",
      // "1x" and "inf" all fail the load.
      if (!VParseFloat(speed, s.speed) || s.speed <= 0.0f) {
        Vision::Error.Warning("Transition table %s: state %s has speed \"%s\"", file, name, speed);
        return false;
      }
    }
    // Duplicate names are kept; FindState returns the first one in file order.
    states.push_back(s);
  }
  m_states = std::move(states);
  return true;
}

VTransitionTable_cl* VTransitionTable_cl::LoadFromFile(const char* file) {
  if (!file || !*file) return nullptr;
  // Keyed by VFileHelper::GetCacheKey, so different spellings that map to one key share one table.
  const std::string key = VFileHelper::GetCacheKey(file);
  auto& tables = SharedTables();
  auto it = tables.find(key);
  // A cached hit is returned without adding a reference; a holder such as the component's smart
  // pointer takes its own.
  if (it != tables.end()) return it->second;
  std::string text;
  if (!Vision::File.ReadTextFile(file, text)) {
    Vision::Error.Warning("Transition table %s not found", file);
    return nullptr;
  }
  VTransitionTable_cl* table = new VTransitionTable_cl(file);
  // This reference belongs to the shared map; a failed parse gives it back and caches nothing, so
  // a later call reads the file again.
  table->AddRef();
  if (!table->LoadFromXml(text.c_str())) {
    table->Release();
    return nullptr;
  }
  tables[key] = table;
  return table;
}

int VTransitionTable_cl::PurgeUnused() {
  int purged = 0;
  auto& tables = SharedTables();
  for (auto it = tables.begin(); it != tables.end();) {
    // A count of 1 means only the map's own reference is left, so no component or caller still
    // holds the table.
    if (it->second->GetRefCount() == 1) {
      it->second->Release();
      // erase returns the next iterator, which keeps the loop valid while entries are removed.
      it = tables.erase(it);
      ++purged;
    } else {
      ++it;
    }
  }
  return purged;
}

const VTransitionTable_cl::State* VTransitionTable_cl::FindState(const char* name) const {
  if (!name) return nullptr;
  // Linear scan with a case-sensitive compare.
  for (const State& s : m_states)
    if (std::strcmp(s.name.AsChar(), name) == 0) return &s;
  return nullptr;
}

V_IMPLEMENT_DYNCREATE(VTransitionStateMachine, IVObjectComponent)

VTransitionStateMachine::VTransitionStateMachine() = default;
VTransitionStateMachine::~VTransitionStateMachine() = default;

void VTransitionStateMachine::Init(VTransitionTable_cl* table) {
  // Assigning the smart pointer takes a reference on the new table and gives up the old one; the
  // active state is reset because it points into the old table's states.
  m_spTable = table;
  m_pActive = nullptr;
  m_pControl = nullptr;
}

bool VTransitionStateMachine::SetState(const char* name) {
  const VTransitionTable_cl::State* state = m_spTable ? m_spTable->FindState(name) : nullptr;
  if (!state) return false;
  // Points into the held table's state vector rather than holding a copy.
  m_pActive = state;
  // Counted even when the same state is set again.
  ++m_iChanges;
  // Cleared before the start, so a failed StartSkeletalAnimation (no entity, model or sequence)
  // leaves null and not the previous state's control.
  m_pControl = nullptr;
  if (VisBaseEntity_cl* entity = OwnerEntity())
    m_pControl = VisAnimConfig_cl::StartSkeletalAnimation(entity, state->sequence.AsChar(),
                                                         state->loop ? VANIMCTRL_LOOP : VANIMCTRL_PLAY_ONCE,
                                                         state->speed);
  return true;
}

VisBaseEntity_cl* VTransitionStateMachine::OwnerEntity() const {
  // Checked by runtime type on each call, because SetOwner accepts any typed object.
  if (!m_pOwner || !m_pOwner->IsOfType(VisBaseEntity_cl::GetClassTypeId())) return nullptr;
  return static_cast<VisBaseEntity_cl*>(m_pOwner);
}

VisSkeletalAnimControl_cl* VTransitionStateMachine::GetActiveControl() const {
  // Another animation started on the owner since has replaced ours.
  VisBaseEntity_cl* entity = OwnerEntity();
  VisAnimConfig_cl* config = entity ? entity->GetAnimConfig() : nullptr;
  // StartSkeletalAnimation installs a fresh configuration on every start, so any later start on
  // the entity makes its current control differ from ours; m_pControl is only compared here and
  // returned when it still matches.
  if (!m_pControl || !config || config->GetSkeletalAnimControl() != m_pControl) return nullptr;
  return m_pControl;
}

int VTransitionStateMachine::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  // The base class's refusal and reason come first.
  if (!IVObjectComponent::CanAttachToObject(object, reason)) return 0;
  if (!object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) {
    reason = "Component can only be added to instances of VisBaseEntity_cl or derived classes.";
    return 0;
  }
  return 1;
}

void VTransitionStateMachine::SetOwner(VisTypedEngineObject_cl* owner) {
  IVObjectComponent::SetOwner(owner);
  // The active state is kept, but the control is dropped, so a component moved to another entity
  // never reports the old entity's control.
  m_pControl = nullptr;
}
