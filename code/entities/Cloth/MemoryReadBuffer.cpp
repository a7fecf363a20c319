// The bounded in-memory stream cooked data is read from.
#include "entities/Cloth/MemoryReadBuffer.h"

#include <cstring>

// Null data is treated as an empty block, so every read then overruns.
MemoryReadBuffer::MemoryReadBuffer(const uint8_t* data, size_t size) : m_pData(data), m_iSize(data ? size : 0) {}

MemoryReadBuffer::~MemoryReadBuffer() = default;

void MemoryReadBuffer::readBuffer(void* buffer, uint32_t size) const {
  if (!buffer || size == 0) return;
  // Compared with what is left rather than cursor plus size, so the sum cannot wrap; over a
  // 10-byte block at position 8, a 4-byte read gives zeros, moves the cursor to 10 and makes the
  // stream not good.
  if (size > m_iSize - m_iPos) {
    std::memset(buffer, 0, size);
    m_iPos = m_iSize;
    m_bOverrun = true;
    return;
  }
  std::memcpy(buffer, m_pData + m_iPos, size);
  m_iPos += size;
}

uint8_t MemoryReadBuffer::readByte() const { return ReadValue<uint8_t>(); }
uint16_t MemoryReadBuffer::readWord() const { return ReadValue<uint16_t>(); }
uint32_t MemoryReadBuffer::readDword() const { return ReadValue<uint32_t>(); }
float MemoryReadBuffer::readFloat() const { return ReadValue<float>(); }
double MemoryReadBuffer::readDouble() const { return ReadValue<double>(); }
