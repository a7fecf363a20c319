// The campaign's mission catalogues read afresh from the bundled missions script, as a
// campaign start reads them.
#pragma once

#include "Missions/MissionManager.h"

namespace mission_catalogues {

inline void LoadBundled() {
  MissionManager& missions = MissionManager::GlobalManager();
  missions.ClearLists(true);
  missions.InitializeMissions();
  missions.LoadStoryMissions();
  missions.LoadFactionMissions();
  missions.LoadSideQuests();
}

}  // namespace mission_catalogues
