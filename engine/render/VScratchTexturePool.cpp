// Scratch render textures.
#include "engine/render/VScratchTexturePool.h"

#include <algorithm>
#include <cstdio>

namespace Vision {
VScratchTexturePool_cl ScratchTexturePool;
}  // namespace Vision

VTextureObject* VScratchTexturePool_cl::GetScratchTexture(int width, int height, int format) {
  if (width <= 0 || height <= 0) return nullptr;
  // A reference count of 1 means only the pool still holds the texture, so it can be handed out
  // again. A caller must keep its own reference while using one, or the same texture can be
  // returned to another caller.
  for (const VSmartPtr<VTextureObject>& t : m_textures)
    if (t->GetRefCount() == 1 && t->GetTextureWidth() == width && t->GetTextureHeight() == height &&
        t->GetTextureFormat() == format)
      return t.GetPtr();
  char name[64];
  // The name carries only the size, so textures of different formats can share a name.
  std::snprintf(name, sizeof(name), "<ScratchTexture%dx%d>", width, height);
  VSmartPtr<VTextureObject> texture = new VTextureObject(name);
  texture->SetRenderTargetSize(width, height, format);
  m_textures.push_back(texture);
  return texture.GetPtr();
}

int VScratchTexturePool_cl::PurgeUnused() {
  const size_t before = m_textures.size();
  m_textures.erase(std::remove_if(m_textures.begin(), m_textures.end(),
                                  [](const VSmartPtr<VTextureObject>& t) { return t->GetRefCount() == 1; }),
                   m_textures.end());
  return (int)(before - m_textures.size());
}
