// Entities whose states play the named states of an animation transition table (the
// kraken's tentacles, Queen Doruzuza's army) derive from TransitionTableAnimated
// with their own class, which gives them the table's loading and playing.
#pragma once

#include "engine/base/VString.h"

class VisBaseEntity_cl;
class VTransitionStateMachine;

namespace transition_table {
void Load(VisBaseEntity_cl* entity, const VString& file);
void Play(VisBaseEntity_cl* entity, const char* state);
VTransitionStateMachine* MachineOf(const VisBaseEntity_cl* entity);
}  // namespace transition_table

template <class Entity>
class TransitionTableAnimated {
 public:
  // Outside the editor's non-play mode and with a model: its animation configuration,
  // the table, and a VTransitionStateMachine playing from it; traces by polygons.
  void LoadTransitionTable(const VString& file) { transition_table::Load(Self(), file); }
  // Plays a state of the table (nothing without one).
  void PlayTransitionState(const char* state) { transition_table::Play(Self(), state); }
  VTransitionStateMachine* GetTransitionStateMachine() const { return transition_table::MachineOf(Self()); }

 private:
  Entity* Self() { return static_cast<Entity*>(this); }
  const Entity* Self() const { return static_cast<const Entity*>(this); }
};
