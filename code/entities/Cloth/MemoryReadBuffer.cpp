// The bounded in-memory stream cooked data is read from.
#include "entities/Cloth/MemoryReadBuffer.h"

#include <cstring>

MemoryReadBuffer::MemoryReadBuffer(const uint8_t* data, size_t size) : m_pData(data), m_iSize(data ? size : 0) {}

MemoryReadBuffer::~MemoryReadBuffer() = default;

void MemoryReadBuffer::readBuffer(void* buffer, uint32_t size) const {
  if (!buffer || size == 0) return;
  if (size > m_iSize - m_iPos) {
    std::memset(buffer, 0, size);
    m_iPos = m_iSize;
    m_bOverrun = true;
    return;
  }
  std::memcpy(buffer, m_pData + m_iPos, size);
  m_iPos += size;
}

uint8_t MemoryReadBuffer::readByte() const {
  uint8_t v = 0;
  readBuffer(&v, 1);
  return v;
}

uint16_t MemoryReadBuffer::readWord() const {
  uint16_t v = 0;
  readBuffer(&v, 2);
  return v;
}

uint32_t MemoryReadBuffer::readDword() const {
  uint32_t v = 0;
  readBuffer(&v, 4);
  return v;
}

float MemoryReadBuffer::readFloat() const {
  float v = 0;
  readBuffer(&v, 4);
  return v;
}

double MemoryReadBuffer::readDouble() const {
  double v = 0;
  readBuffer(&v, 8);
  return v;
}
