// An in-memory stream the physics SDK reads cooked data from: a read cursor over a
// block it does not own. Every read is bounded by the block: one that would run
// past its end gives 0 (its bytes zeroed), moves the cursor to the end and marks
// the stream as not good, so that a truncated or damaged cache file is refused.
#pragma once

#include "engine/physics/NxStream.h"

#include <cstddef>
#include <cstdint>

class MemoryReadBuffer : public NxStream {
 public:
  MemoryReadBuffer(const uint8_t* data, size_t size);
  ~MemoryReadBuffer() override;

  uint8_t readByte() const override;
  uint16_t readWord() const override;
  uint32_t readDword() const override;
  float readFloat() const override;
  double readDouble() const override;
  void readBuffer(void* buffer, uint32_t size) const override;
  bool isGood() const override { return !m_bOverrun; }

  // A read buffer is not written: stores change nothing.
  NxStream& storeByte(uint8_t) override { return *this; }
  NxStream& storeWord(uint16_t) override { return *this; }
  NxStream& storeDword(uint32_t) override { return *this; }
  NxStream& storeFloat(float) override { return *this; }
  NxStream& storeDouble(double) override { return *this; }
  NxStream& storeBuffer(const void*, uint32_t) override { return *this; }

  size_t GetPosition() const { return m_iPos; }
  size_t GetRemaining() const { return m_iSize - m_iPos; }

 private:
  template <class T>
  T ReadValue() const {
    T value{};
    readBuffer(&value, sizeof(T));
    return value;
  }

  const uint8_t* m_pData;
  size_t m_iSize;
  mutable size_t m_iPos = 0;
  mutable bool m_bOverrun = false;
};
