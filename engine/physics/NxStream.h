// A stream of bytes between the physics SDK and its user: cooking stores into one,
// the SDK reads cooked meshes from one. Little-endian. A reading stream that can
// run out reports it through isGood(); the SDK refuses what such a stream gave.
#pragma once

#include "engine/base/VBase.h"

#include <cstdint>

class VBASE_IMPEXP NxStream {
 public:
  virtual ~NxStream() = default;

  virtual uint8_t readByte() const = 0;
  virtual uint16_t readWord() const = 0;
  virtual uint32_t readDword() const = 0;
  virtual float readFloat() const = 0;
  virtual double readDouble() const = 0;
  virtual void readBuffer(void* buffer, uint32_t size) const = 0;

  virtual NxStream& storeByte(uint8_t b) = 0;
  virtual NxStream& storeWord(uint16_t w) = 0;
  virtual NxStream& storeDword(uint32_t d) = 0;
  virtual NxStream& storeFloat(float f) = 0;
  virtual NxStream& storeDouble(double f) = 0;
  virtual NxStream& storeBuffer(const void* buffer, uint32_t size) = 0;

  // False once a read asked for more than the stream held.
  virtual bool isGood() const { return true; }
};
