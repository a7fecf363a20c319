// Where the campaign's scenes lie.
#pragma once

#include "engine/base/VString.h"

#include <string>

// The world map.
inline constexpr char kWorldScenePath[] = "scenes\\world01\\World.vscene";

// A sea scene named by its folder: "<N>" is the file N.vscene in the scene folder
// N; a name that is a scene file already stays as it is.
VString SeaScenePath(const char* scene);

// The scene file a teleport to a name that is no entity loads ("<N>-sea" the sea
// scene N, a name holding "world" the world map, else the land scene N), and its
// location (0 world map, 1 land, 2 sea).
std::string TeleportSceneFile(const char* name, int& location);
