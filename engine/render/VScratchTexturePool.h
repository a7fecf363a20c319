// The engine's pool of scratch render textures: a texture of a size and format
// that no one else holds is handed out again, otherwise a new one is made. The
// pool keeps one reference to each; a taker holds its own while it uses one.
#pragma once

#include "engine/base/VRefCounter.h"
#include "engine/render/VTextureObject.h"

#include <vector>

class VBASE_IMPEXP VScratchTexturePool_cl {
 public:
  VTextureObject* GetScratchTexture(int width, int height, int format);
  int GetTextureCount() const { return (int)m_textures.size(); }
  // Drops the textures no one else holds; returns how many went.
  int PurgeUnused();

 private:
  std::vector<VSmartPtr<VTextureObject>> m_textures;
};

namespace Vision {
VBASE_IMPEXP extern VScratchTexturePool_cl ScratchTexturePool;
}  // namespace Vision
