// Named animation states of a model (a ".vTransition" file of ours, see
// data/README.md) and the component that plays them on its entity.
#pragma once

#include "engine/base/VRefCounter.h"
#include "engine/base/VString.h"
#include "engine/core/IVObjectComponent.h"

#include <vector>

class VisBaseEntity_cl;
class VisSkeletalAnimControl_cl;

// One table per file, shared; a state names the skeletal sequence it plays, looped
// or once, at a speed.
class VBASE_IMPEXP VTransitionTable_cl : public VRefCounter {
 public:
  struct State {
    VString name;
    VString sequence;
    bool loop = true;
    float speed = 1.0f;
  };

  explicit VTransitionTable_cl(const char* file = nullptr) : m_sFile(file) {}

  // Reads a <transitions> root; false (logged) when it is not such a file or a state
  // is malformed (no name, a speed that does not parse or is not above 0, a loop
  // value other than 0 or 1). The table is then empty.
  bool LoadFromXml(const char* text);

  // Each file is read once and shared (without regard to case and separators). Null,
  // with a warning, when missing or bad.
  static VTransitionTable_cl* LoadFromFile(const char* file);
  // Drops the shared tables nobody else holds; returns how many went.
  static int PurgeUnused();

  const char* GetFilename() const { return m_sFile.AsChar(); }
  int GetStateCount() const { return (int)m_states.size(); }
  const State& GetState(int i) const { return m_states[i]; }
  // By name, exact compare; null when absent.
  const State* FindState(const char* name) const;

 private:
  VString m_sFile;
  std::vector<State> m_states;
};

// Attached to an entity: SetState starts the state's sequence on the entity's model
// (VisAnimConfig_cl::StartSkeletalAnimation) and makes it the active state. The
// stand-in does no blending: the new sequence replaces the old at once.
class VBASE_IMPEXP VTransitionStateMachine : public IVObjectComponent {
  V_DECLARE_DYNCREATE(VTransitionStateMachine)
 public:
  VTransitionStateMachine();
  ~VTransitionStateMachine() override;

  // The table to play from (held by reference); null clears it and the active state.
  void Init(VTransitionTable_cl* table);
  VTransitionTable_cl* GetTransitionTable() const { return m_spTable; }

  // False, and the active state unchanged, for a name the table lacks or without a
  // table. A known state becomes active even when the model lacks its sequence (then
  // no control runs). Setting the active state again restarts its sequence.
  bool SetState(const char* name);
  // The active state's name; null before any.
  const char* GetActiveStateName() const { return m_pActive ? m_pActive->name.AsChar() : nullptr; }
  const VTransitionTable_cl::State* GetActiveState() const { return m_pActive; }
  // The control the last SetState started; null when none could be started or another
  // animation has replaced it on the owner since.
  VisSkeletalAnimControl_cl* GetActiveControl() const;
  // How many times a state was set (tests follow the changes with it).
  int GetStateChangeCount() const { return m_iChanges; }

  // Only entities.
  int CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) override;
  // Leaving the owner forgets the control (it belongs to the owner's configuration).
  void SetOwner(VisTypedEngineObject_cl* owner) override;

 private:
  VisBaseEntity_cl* OwnerEntity() const;

  VSmartPtr<VTransitionTable_cl> m_spTable;
  const VTransitionTable_cl::State* m_pActive = nullptr;
  VisSkeletalAnimControl_cl* m_pControl = nullptr;
  int m_iChanges = 0;
};
