// The binary archive: little-endian primitives, counted strings and object references.
#include "engine/base/VArchive.h"

#include "engine/base/VStrDictionary.h"
#include "engine/base/VisError.h"
#include "engine/base/VisMath.h"

#include <bit>
#include <cmath>

namespace {
// Both tags are negative because object indices count up from 0. kNullTag also serves as the count
// of a null string.
constexpr int kNullTag = -1;
constexpr int kNewObjectTag = -2;

template <class U>
void EncodeLE(U v, uint8_t* out) {
  // Byte i takes bits 8i to 8i+7, so 0x01020304 is written as 04 03 02 01 whatever the host's byte
  // order.
  for (size_t i = 0; i < sizeof(U); ++i) out[i] = (uint8_t)(v >> (8 * i));
}

// Typed reads: a short read gives 0, not a half-filled value.
void ReadFixed(VArchive& ar, void* buffer, size_t size) {
  if (ar.Read(buffer, size) != size) memset(buffer, 0, size);
}

template <class U>
U DecodeLE(const uint8_t* in) {
  U v = 0;
  // Each byte is widened to U before the shift, so the shifts by 32 to 56 in the 8-byte case act
  // on a 64-bit value.
  for (size_t i = 0; i < sizeof(U); ++i) v |= (U)in[i] << (8 * i);
  return v;
}
}  // namespace

namespace Vision {
int GetArchiveVersion() { return 1; }
bool IsValidArchive(int version) { return version >= 1 && version <= GetArchiveVersion(); }
}  // namespace Vision

VArchive::VArchive(const char* name, IVFileInStream* in, IVFileStreamManager* manager, int)
    : m_mode(load), m_name(name), m_in(in), m_manager(manager) {
  // An archive without a stream is failed from the start, so every read gives zeros.
  if (!in) m_failed = true;
}

VArchive::VArchive(const char* name, IVFileOutStream* out, IVFileStreamManager* manager, int)
    : m_mode(store), m_name(name), m_out(out), m_manager(manager) {
  if (!out) m_failed = true;
}

VArchive::~VArchive() { Close(); }

void VArchive::Close() {
  // The destructor calls this too, and a second call does nothing because both streams are null by
  // then.
  if (m_out) m_out->Flush();
  m_in = nullptr;
  m_out = nullptr;
}

size_t VArchive::Read(void* buffer, size_t size, const char*) {
  if (!buffer || size == 0) return 0;
  size_t n = 0;
  // Once the archive has failed, the stream is not read again: n stays 0 and the whole buffer is
  // zero-filled.
  if (!m_failed && m_in) n = m_in->Read(buffer, size);
  if (n < size) {
    memset(static_cast<uint8_t*>(buffer) + n, 0, size - n);
    m_failed = true;
  }
  return n;
}

void VArchive::Write(const void* buffer, size_t size, const char*) {
  if (size == 0) return;
  if (!buffer || !m_out || m_out->Write(buffer, size) != size) m_failed = true;
}

void VArchive::RefuseWrite(const char* what) {
  // Any earlier failure, of any kind, silences the warning, so an archive warns at most once from
  // here.
  if (!m_failed) Vision::Error.Warning("Archive '%s': %s", m_name.AsChar(), what);
  m_failed = true;
}

int64_t VArchive::GetRemaining() {
  if (!m_in) return 0;
  // A position past the size gives 0, so a count check against this never passes a positive count.
  int64_t left = m_in->GetSize() - m_in->GetPos();
  return left > 0 ? left : 0;
}

// Primitives -----------------------------------------------------------------

VArchive& VArchive::operator<<(char v) {
  Write(&v, 1);
  return *this;
}

VArchive& VArchive::operator<<(bool v) {
  uint8_t b = v ? 1 : 0;
  Write(&b, 1);
  return *this;
}

// An int is written as its unsigned bit pattern, so -1 becomes FF FF FF FF.
VArchive& VArchive::operator<<(int v) { return *this << (unsigned int)v; }

VArchive& VArchive::operator<<(unsigned int v) {
  uint8_t b[4];
  EncodeLE<uint32_t>(v, b);
  Write(b, 4);
  return *this;
}

VArchive& VArchive::operator<<(int64_t v) { return *this << (uint64_t)v; }

VArchive& VArchive::operator<<(uint64_t v) {
  uint8_t b[8];
  EncodeLE<uint64_t>(v, b);
  Write(b, 8);
  return *this;
}

// What the reader refuses is not written either: a file the archive reports whole
// reads back.
VArchive& VArchive::operator<<(float v) {
  // The bits are still written after a refusal, so the layout stays in step; only IsOK reports the
  // refusal.
  if (!std::isfinite(v)) RefuseWrite("a number written is not finite");
  return *this << std::bit_cast<uint32_t>(v);
}

VArchive& VArchive::operator<<(double v) { return *this << std::bit_cast<uint64_t>(v); }

VArchive& VArchive::operator>>(char& v) {
  ReadFixed(*this, &v, 1);
  return *this;
}

VArchive& VArchive::operator>>(bool& v) {
  uint8_t b = 0;
  ReadFixed(*this, &b, 1);
  v = b != 0;
  return *this;
}

VArchive& VArchive::operator>>(int& v) {
  unsigned int u = 0;
  *this >> u;
  // The conversion keeps the bit pattern, so 0xFFFFFFFF reads back as -1.
  v = (int)u;
  return *this;
}

VArchive& VArchive::operator>>(unsigned int& v) {
  uint8_t b[4];
  ReadFixed(*this, b, 4);
  v = DecodeLE<uint32_t>(b);
  return *this;
}

VArchive& VArchive::operator>>(int64_t& v) {
  uint64_t u = 0;
  *this >> u;
  v = (int64_t)u;
  return *this;
}

VArchive& VArchive::operator>>(uint64_t& v) {
  uint8_t b[8];
  ReadFixed(*this, b, 8);
  v = DecodeLE<uint64_t>(b);
  return *this;
}

VArchive& VArchive::operator>>(float& v) {
  uint32_t u = 0;
  *this >> u;
  v = std::bit_cast<float>(u);
  // After a short read u is 0, which gives 0.0f and no second warning. This branch is reached only
  // by bytes that actually arrived.
  if (!std::isfinite(v)) {
    // A place, angle, time or factor that is no number stays so for good once taken.
    if (!m_failed) Vision::Error.Warning("Archive '%s': a number read is not finite", m_name.AsChar());
    m_failed = true;
    v = 0.0f;
  }
  return *this;
}

VArchive& VArchive::operator>>(double& v) {
  uint64_t u = 0;
  *this >> u;
  v = std::bit_cast<double>(u);
  return *this;
}

// Strings --------------------------------------------------------------------

// A null text is written with count -1, which reads back as an empty string.
VArchive& VArchive::operator<<(const char* s) {
  if (!s) return *this << kNullTag;
  int n = (int)strlen(s);
  *this << n;
  Write(s, (size_t)n);
  return *this;
}

VArchive& VArchive::operator<<(const VString& s) {
  *this << s.GetLength();
  Write(s.AsChar(), (size_t)s.GetLength());
  return *this;
}

VArchive& VArchive::operator>>(VString& s) {
  s.Reset();
  int n = 0;
  *this >> n;
  // Any count of 0 or below, including the null tag -1, leaves the string empty.
  if (n <= 0) return *this;
  // Checked before allocating: a hostile count must not reserve gigabytes.
  if ((int64_t)n > GetRemaining()) {
    m_failed = true;
    return *this;
  }
  std::string& text = s.Str();
  text.resize((size_t)n);
  if (Read(text.data(), (size_t)n) != (size_t)n) s.Reset();
  return *this;
}

int VArchive::ReadStringBinary(char* buffer, int bufferSize) {
  if (buffer && bufferSize > 0) buffer[0] = '\0';
  int n = 0;
  *this >> n;
  // A null string or an already failed archive returns -1, and the buffer has already been emptied
  // above.
  if (n < 0 || m_failed) return -1;
  if ((int64_t)n > GetRemaining()) {
    m_failed = true;
    return -1;
  }
  // Keep what fits (with its terminator), skip the rest.
  int keep = buffer && bufferSize > 0 ? std::min(n, bufferSize - 1) : 0;
  if (keep > 0) Read(buffer, (size_t)keep);
  if (buffer && bufferSize > 0) buffer[keep] = '\0';
  char skip[256];
  // The skip uses chunks of at most 256 bytes and stops at the first failed read.
  for (int left = n - keep; left > 0 && !m_failed;) {
    int chunk = std::min(left, (int)sizeof(skip));
    Read(skip, (size_t)chunk);
    left -= chunk;
  }
  // A read that broke part way leaves no partial text in the buffer.
  if (m_failed) {
    if (buffer && bufferSize > 0) buffer[0] = '\0';
    return -1;
  }
  return n;
}

// Vectors and dictionaries ----------------------------------------------------

VArchive& VArchive::operator<<(const VisVector_cl& v) {
  // Non-finite parts are left to the float writer, which refuses them itself. This test catches
  // only finite positions beyond the world.
  if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && !VisIsWorldPosition(v)) {
    if (!m_failed)
      Vision::Error.Warning("Archive '%s': a vector written lies outside the world (%g, %g, %g)", m_name.AsChar(), v.x,
                            v.y, v.z);
    m_failed = true;
  }
  // All four floats are written even after a refusal, so the stream keeps the vector's 16 bytes.
  return *this << v.x << v.y << v.z << v.w;
}
VArchive& VArchive::operator>>(VisVector_cl& v) {
  *this >> v.x >> v.y >> v.z >> v.w;
  // The world test runs only when the four floats were read whole and finite.
  if (!m_failed && !VisIsWorldPosition(v)) {
    Vision::Error.Warning("Archive '%s': a vector read lies outside the world (%g, %g, %g)", m_name.AsChar(), v.x,
                          v.y, v.z);
    m_failed = true;
  }
  // No part of a refused vector stays.
  if (m_failed) v = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
  return *this;
}

VArchive& VArchive::operator<<(VStrDictionary& d) {
  // The dictionary chooses between writing and reading by asking the archive whether it is saving.
  d.Serialize(*this);
  return *this;
}

VArchive& VArchive::operator>>(VStrDictionary& d) {
  d.Serialize(*this);
  return *this;
}

// Object references ------------------------------------------------------------

void VArchive::WriteObject(VTypedObject* obj) {
  if (!obj) {
    *this << kNullTag;
    return;
  }
  // An object written before is written again as its index only.
  auto it = m_writeTable.find(obj);
  if (it != m_writeTable.end()) {
    *this << it->second;
    return;
  }
  // Listed before its data, so references back to it inside Serialize become indices.
  m_writeTable.emplace(obj, (int)m_writeTable.size());
  *this << kNewObjectTag;
  *this << obj->GetClassTypeName();
  obj->Serialize(*this);
}

VTypedObject* VArchive::ReadObject(const VType* expected) {
  int tag = 0;
  *this >> tag;
  // A failed archive yields null even when a valid tag came through.
  if (m_failed || tag == kNullTag) return nullptr;

  if (tag >= 0) {
    if (tag >= (int)m_readTable.size()) {
      Vision::Error.Warning("Archive '%s': object reference %d out of range", GetName(), tag);
      m_failed = true;
      return nullptr;
    }
    VTypedObject* obj = m_readTable[(size_t)tag];
    // A known object of the wrong type gives null without failing the archive, because a
    // back-reference carries no data that would leave the stream out of step.
    if (expected && !obj->IsOfType(expected)) {
      Vision::Error.Warning("Archive '%s': object of class %s where %s was expected", GetName(),
                            obj->GetClassTypeName(), expected->GetClassName());
      return nullptr;
    }
    return obj;
  }

  if (tag != kNewObjectTag) {
    Vision::Error.Warning("Archive '%s': invalid object tag %d", GetName(), tag);
    m_failed = true;
    return nullptr;
  }

  char className[256];
  // A class name longer than 255 characters is cut to fit before the lookup.
  if (ReadStringBinary(className, (int)sizeof(className)) < 0) {
    m_failed = true;
    return nullptr;
  }
  // Only classes registered as creatable can come out of a file.
  VType* type = VType::FindType(className);
  if (!type || !type->CanCreate()) {
    Vision::Error.Warning("Archive '%s': cannot create an object of class '%s'", GetName(), className);
    m_failed = true;
    return nullptr;
  }
  if (expected && !type->IsDerivedFrom(expected)) {
    Vision::Error.Warning("Archive '%s': object of class %s where %s was expected", GetName(),
                          type->GetClassName(), expected->GetClassName());
    m_failed = true;
    return nullptr;
  }
  // The counter rises and falls around each nested Serialize, which bounds how deeply new objects
  // may nest.
  if (m_objectDepth >= MaxObjectDepth) {
    Vision::Error.Warning("Archive '%s': objects nested too deeply", GetName());
    m_failed = true;
    return nullptr;
  }
  VTypedObject* obj = type->CreateInstance();
  if (!obj) {
    m_failed = true;
    return nullptr;
  }
  // The object is returned even if the archive failed inside its Serialize, so callers must check
  // IsOK.
  m_readTable.push_back(obj);
  ++m_objectDepth;
  obj->Serialize(*this);
  --m_objectDepth;
  return obj;
}
