// The in-memory stream cooking stores into.
#include "entities/Cloth/MemoryWriteBuffer.h"

#include <cstring>

namespace {
// Extra bytes added on each growth, so a run of small stores does not reallocate every time.
const uint32_t kGrowth = 4096;
}  // namespace

MemoryWriteBuffer::MemoryWriteBuffer() = default;

MemoryWriteBuffer::~MemoryWriteBuffer() = default;

uint8_t MemoryWriteBuffer::readByte() const { return (uint8_t)readDword(); }
uint16_t MemoryWriteBuffer::readWord() const { return (uint16_t)readDword(); }
uint32_t MemoryWriteBuffer::readDword() const {
  // Any read marks the stream, and isGood reports false from then on.
  m_bReadAttempted = true;
  return 0;
}
float MemoryWriteBuffer::readFloat() const { return (float)readDword(); }
double MemoryWriteBuffer::readDouble() const { return (double)readDword(); }
void MemoryWriteBuffer::readBuffer(void* buffer, uint32_t size) const {
  m_bReadAttempted = true;
  if (buffer && size) std::memset(buffer, 0, size);
}

// Every store goes through storeBuffer, copying the value's bytes in the machine's own byte order.
NxStream& MemoryWriteBuffer::storeByte(uint8_t b) { return storeBuffer(&b, 1); }
NxStream& MemoryWriteBuffer::storeWord(uint16_t w) { return storeBuffer(&w, 2); }
NxStream& MemoryWriteBuffer::storeDword(uint32_t d) { return storeBuffer(&d, 4); }
NxStream& MemoryWriteBuffer::storeFloat(float f) { return storeBuffer(&f, 4); }
NxStream& MemoryWriteBuffer::storeDouble(double f) { return storeBuffer(&f, 8); }

NxStream& MemoryWriteBuffer::storeBuffer(const void* buffer, uint32_t size) {
  if (!buffer || size == 0) return *this;
  const uint32_t needed = m_iCurrentSize + size;
  if (needed > m_iMaxSize) {
    // The first 4-byte store into an empty buffer allocates 4100 bytes; stores then fit until 4100
    // bytes are used.
    const uint32_t grown = needed + kGrowth;
    std::unique_ptr<uint8_t[]> data(new uint8_t[grown]);
    // The old content is copied across before the old block is freed by the move.
    if (m_iCurrentSize) std::memcpy(data.get(), m_pData.get(), m_iCurrentSize);
    m_pData = std::move(data);
    m_iMaxSize = grown;
  }
  std::memcpy(m_pData.get() + m_iCurrentSize, buffer, size);
  m_iCurrentSize = needed;
  return *this;
}
