// The game's commands of the engine's developer console. Each handles the words
// typed after its name and returns 1 when it handled the call, 0 when something
// it needs (the player entity, the player's record) is missing.
#pragma once

#include "engine/base/VAction.h"

// Lists every command's factory for the module; the action manager makes them when
// the module is registered with it (plug-in start).
void RegisterConsoleActions(const void* module);

#define TIDEWORK_CONSOLE_ACTION(Class, Command)  \
  class Class : public VAction {                 \
   public:                                       \
    Class() : VAction(Command) {}                \
    int Do(const VArgList& args) override;       \
  };

TIDEWORK_CONSOLE_ACTION(GodMode, "GodMode")
TIDEWORK_CONSOLE_ACTION(Mission, "Mission")
TIDEWORK_CONSOLE_ACTION(Speed, "Speed")
TIDEWORK_CONSOLE_ACTION(Money, "Money")
TIDEWORK_CONSOLE_ACTION(Reputation, "Reputation")
TIDEWORK_CONSOLE_ACTION(Upgrade, "Upgrade")
TIDEWORK_CONSOLE_ACTION(ToggleDebug, "ToggleDebug")
TIDEWORK_CONSOLE_ACTION(Kill, "Kill")
TIDEWORK_CONSOLE_ACTION(Heal, "Heal")
TIDEWORK_CONSOLE_ACTION(Teleport, "Teleport")
TIDEWORK_CONSOLE_ACTION(Dump, "Dump")
TIDEWORK_CONSOLE_ACTION(HitPoints, "Hitpoints")
TIDEWORK_CONSOLE_ACTION(CollectableAdd, "Add")
TIDEWORK_CONSOLE_ACTION(CollectableUse, "Use")
TIDEWORK_CONSOLE_ACTION(SkillAdd, "Skill")
TIDEWORK_CONSOLE_ACTION(HeroActiveSkillAdd, "Activeskill")
TIDEWORK_CONSOLE_ACTION(AddExperience, "Experience")
TIDEWORK_CONSOLE_ACTION(SetSetting, "Set")

#undef TIDEWORK_CONSOLE_ACTION
