// An in-memory stream that cooking stores into: every store appends its bytes,
// growing the data to the needed size plus 4096 bytes when it would overflow.
#pragma once

#include "engine/physics/NxStream.h"

#include <cstdint>
#include <memory>

class MemoryWriteBuffer : public NxStream {
 public:
  MemoryWriteBuffer();
  ~MemoryWriteBuffer() override;
  MemoryWriteBuffer(const MemoryWriteBuffer&) = delete;
  MemoryWriteBuffer& operator=(const MemoryWriteBuffer&) = delete;

  // A write buffer is not read: reads give 0 and leave the stream not good.
  uint8_t readByte() const override;
  uint16_t readWord() const override;
  uint32_t readDword() const override;
  float readFloat() const override;
  double readDouble() const override;
  void readBuffer(void* buffer, uint32_t size) const override;
  bool isGood() const override { return !m_bReadAttempted; }

  NxStream& storeByte(uint8_t b) override;
  NxStream& storeWord(uint16_t w) override;
  NxStream& storeDword(uint32_t d) override;
  NxStream& storeFloat(float f) override;
  NxStream& storeDouble(double f) override;
  NxStream& storeBuffer(const void* buffer, uint32_t size) override;

  uint32_t GetCurrentSize() const { return m_iCurrentSize; }
  uint32_t GetMaxSize() const { return m_iMaxSize; }
  const uint8_t* GetData() const { return m_pData.get(); }

 private:
  uint32_t m_iCurrentSize = 0;
  uint32_t m_iMaxSize = 0;
  std::unique_ptr<uint8_t[]> m_pData;
  mutable bool m_bReadAttempted = false;
};
