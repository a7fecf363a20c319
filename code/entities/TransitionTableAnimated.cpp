// Loading and playing the transition table of an animated entity.
#include "entities/TransitionTableAnimated.h"

#include "engine/Vision.h"
#include "engine/core/VTransitionStateMachine.h"
#include "engine/core/VisAnimConfig.h"

namespace {
// The editor only edits: outside its play mode nothing is animated.
bool IsEditingOnly() {
  return Vision::Editor.IsInEditor() && Vision::Editor.GetMode() != VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME;
}
}  // namespace

namespace transition_table {

// Steps in order: do nothing while only editing or without a mesh. Install a skeletal animation
// config if one can be made, otherwise the old one stays. Load the table and stop if that fails.
// Reuse the entity's state machine or create one. If the entity refuses the new component it is
// deleted here, since nothing else holds it.
void Load(VisBaseEntity_cl* entity, const VString& file) {
  if (IsEditingOnly() || !entity->GetMesh()) return;
  if (VisAnimConfig_cl* config = VisAnimConfig_cl::CreateSkeletalConfig(entity->GetMesh()))
    entity->SetAnimConfig(config);
  VTransitionTable_cl* table = VTransitionTable_cl::LoadFromFile(file.AsChar());
  if (!table) return;
  VTransitionStateMachine* machine = MachineOf(entity);
  if (!machine) {
    machine = new VTransitionStateMachine();
    if (!entity->AddComponent(machine)) {
      delete machine;
      return;
    }
  }
  machine->Init(table);
  // Polygon tracing is switched on only after a machine has been initialised with a table; every
  // early return leaves the trace accuracy as it was.
  entity->SetTraceAccuracy(VIS_TRACEACC_POLYGONS);
}

void Play(VisBaseEntity_cl* entity, const char* state) {
  // Without a state machine on the entity, nothing happens.
  if (VTransitionStateMachine* machine = MachineOf(entity)) machine->SetState(state);
}

VTransitionStateMachine* MachineOf(const VisBaseEntity_cl* entity) {
  return entity->Components<VTransitionStateMachine>();
}

}  // namespace transition_table
