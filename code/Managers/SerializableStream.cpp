// The in-memory stream manager and its saved block.
#include "Managers/SerializableStream.h"

#include "Managers/SaveGameManager.h"

#include "engine/base/VArchive.h"
#include "engine/base/VisError.h"

#include <vector>

namespace {
// The same version is written by BeginBlock and given to SavedBlockReader.
const char kBlockVersion = 1;
}

SerializableStream::SerializableStream(const char* name) : m_name(name ? name : "") {}

SerializableStream::~SerializableStream() = default;

// Each call makes a new reader over the same held memory stream; the name and flags are ignored.
IVFileInStream* SerializableStream::Open(const char*, int) {
  return m_stream ? new VMemoryInStream(m_stream) : nullptr;
}

IVFileOutStream* SerializableStream::Create(const char* file, int) {
  // The new stream replaces the held one in the smart pointer, and the incomplete mark is cleared
  // with it.
  m_stream = new VMemoryStream(file ? file : "");
  m_bIncomplete = false;
  return new VMemoryOutStream(m_stream);
}

bool SerializableStream::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    // Fails the archive only once, but the block is still written whole so the archive's layout
    // stays intact.
    if (m_bIncomplete && ar.IsOK()) {
      Vision::Error.Warning("SerializableStream '%s': its file was not written whole", m_name.AsChar());
      ar.MarkFailed();
    }
    // Without a held stream the size is 0 and no bytes follow the name.
    const int size = m_stream ? m_stream->GetSize() : 0;
    SaveGameManagerProto::BeginBlock(ar, kBlockVersion);
    ar << m_name << size;
    if (size > 0) ar.Write(m_stream->GetDataPtr(), (size_t)size);
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }

  SavedBlockReader block(ar, "SerializableStream", kBlockVersion);
  if (!block.IsOpen()) return false;
  char name[NameBufferSize] = "";
  std::vector<uint8_t> data;
  if (block.Has(1)) {
    ar.ReadStringBinary(name, NameBufferSize);
    int size = 0;
    ar >> size;
    if (!ar.IsOK()) return block.Fail();
    // The size is checked against the bytes left before anything is allocated.
    if ((int64_t)size > ar.GetRemaining()) return block.Fail("holds more bytes than the archive");
    if (size > 0) {
      data.resize((size_t)size);
      if (ar.Read(data.data(), data.size()) != data.size()) return block.Fail();
    }
  }
  // Everything is parsed into locals first; m_name and m_stream change only after the block ends
  // cleanly.
  if (!block.End()) return false;
  if (!block.Has(1)) return true;
  m_name = name;
  // An empty stored file changes the name but keeps the held stream.
  if (!data.empty()) {
    VMemoryStream* stream = new VMemoryStream(name);
    stream->AppendBytes(data.data(), data.size());
    m_stream = stream;
  }
  return true;
}

VArchive& operator<<(VArchive& ar, SerializableStream& stream) {
  stream.SerializeX(ar);
  return ar;
}

VArchive& operator>>(VArchive& ar, SerializableStream& stream) {
  stream.SerializeX(ar);
  return ar;
}

// A null pointer writes nothing, so a reader must already know whether a block follows.
VArchive& operator<<(VArchive& ar, SerializableStream* stream) {
  if (stream) stream->SerializeX(ar);
  return ar;
}

VArchive& operator>>(VArchive& ar, SerializableStream* stream) {
  if (stream) stream->SerializeX(ar);
  return ar;
}
