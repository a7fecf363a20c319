// The pieces of the save-game file shared by its writer, its reader and the slot
// loader: the object tags, the whole file written into or read from an archive, and
// the safe replacement of a file on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BaseEntity;
class VArchive;
class VisBaseEntity_cl;

namespace save_file {

// Object records: 2 an entity, 3 a camera entity. 1 carries nothing and is never written.
constexpr int kTagEntity = 2;
constexpr int kTagCamera = 3;

// The longest texts the readers take: the header's, a record's class name, and a
// record's other texts in the file and in a town's world state.
constexpr int kMaxHeaderText = 4096;
constexpr int kMaxClassName = 255;
constexpr int kMaxRecordText = 1 << 20;
constexpr int kMaxWorldRecordText = 1 << 16;

// A record's model path has one leading separator dropped, except: in the file, one
// that a backslash follows; in the world state, the first of two backslashes.
enum class ModelPathRule { kSaveGame, kWorldState };

// Entities as the file and the town manager's world state store them: the two counts,
// the rebuilt-entity records, then the object records (tag and whole object).
void WriteEntityRecords(VArchive& ar, const std::vector<BaseEntity*>& records,
                        const std::vector<VisBaseEntity_cl*>& objects,
                        ModelPathRule rule = ModelPathRule::kSaveGame);

// The whole file into a storing archive.
void WriteGame(VArchive& ar);

// A file replaced as a whole: written to "<path>.tmp" beside it (a stale one removed,
// the new one created fresh, never through a link), synced to the disk and renamed
// over it by Commit, which replaces a link at the path rather than following it. Until then (and when anything fails, or the object
// goes without Commit) the old file stays untouched and the temporary file is removed.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path) : m_path(std::move(path)), m_temp(m_path + ".tmp") {}
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool Open();
  bool Write(const void* data, size_t size);
  bool Commit();
  // Why the last step failed (the system's text).
  const char* GetError() const { return m_error.c_str(); }

 private:
  bool Fail();
  std::string m_path, m_temp, m_error;
  int m_fd = -1;
};

// A save game the game writes takes some ten kilobytes; a file far larger is none
// of its saves and is refused before it is read.
constexpr int64_t kMaxFileBytes = 64 << 20;

// Reads a whole file of at most maxBytes; false (a larger one logged) when it cannot
// be opened or read or is larger.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out, int64_t maxBytes = kMaxFileBytes);

}  // namespace save_file
