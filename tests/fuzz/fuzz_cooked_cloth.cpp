// A cooked cloth mesh read from arbitrary bytes through the bounded memory stream:
// no crash, no sanitizer report, no read past the bytes and no allocation beyond
// what they back; a mesh it accepts holds only indices inside it and finite points,
// and writes back exactly the bytes it was read from.
// fuzz-sources: code/entities/Cloth/MemoryReadBuffer.cpp code/entities/Cloth/MemoryWriteBuffer.cpp
// fuzz-sources: engine/physics/NxClothMesh.cpp
#include "entities/Cloth/MemoryReadBuffer.h"
#include "entities/Cloth/MemoryWriteBuffer.h"

#include "engine/physics/NxClothMesh.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
void Require(bool condition) {
  if (!condition) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryReadBuffer in(data, size);
  std::unique_ptr<NxClothMesh> mesh(NxClothMesh::Read(in));
  if (!mesh) return 0;
  Require(in.isGood());
  const uint32_t sources = mesh->GetSourceVertexCount(), welded = mesh->GetWeldedVertexCount();
  Require(sources > 0 && welded > 0 && welded <= sources);
  Require(20 + (size_t)sources * 4 + (size_t)welded * 12 + mesh->GetTriangles().size() * 4 == in.GetPosition());
  for (uint32_t v = 0; v < sources; ++v) Require(mesh->GetWeldedIndex(v) < welded);
  for (uint32_t w = 0; w < welded; ++w) {
    const VisVector_cl& p = mesh->GetWeldedPosition(w);
    Require(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
  for (uint32_t i : mesh->GetTriangles()) Require(i < sources);

  MemoryWriteBuffer out;
  mesh->Write(out);
  Require(out.GetCurrentSize() == in.GetPosition());
  Require(std::memcmp(out.GetData(), data, out.GetCurrentSize()) == 0);
  return 0;
}
