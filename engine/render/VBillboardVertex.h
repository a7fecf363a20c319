// The engine's billboard vertex (32 bytes): the centre, a colour, texture
// coordinates and the corner's offset from the centre in the camera plane.
#pragma once

#include <cstdint>

struct VBillboardVertex_t {
  float x = 0, y = 0, z = 0;
  uint32_t colour = 0xFFFFFFFF;
  float u = 0, v = 0;
  float cornerX = 0, cornerY = 0;
};
static_assert(sizeof(VBillboardVertex_t) == 32, "the billboard vertex layout is 32 bytes");
