// The player's small archive files: versioned reads and whole-file replacement.
#include "util/UserArchiveFile.h"

#include "engine/base/VArchive.h"
#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A single write may take fewer bytes than asked, so the loop goes on from where the last write
// stopped; EINTR retries, while an error or a write of 0 bytes fails the whole write.
bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= (size_t)n;
  }
  return true;
}

// After the rename the new name lives in the folder's own data; without this a
// power cut could still bring the old file back.
void SyncFolder(const std::string& folder) {
  // A path without a folder part names a file in the current folder, so "." is synced.
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

// Any failure to open counts like a failed read; the stream is closed here, after the stream
// overload is done with it.
bool UserArchiveFile::Read(const char* path, const Body& body) {
  if (!path || !*path) return false;
  IVFileInStream* in = Vision::File.Open(path);
  if (!in) return false;
  const bool ok = Read(in, path, body);
  in->Close();
  return ok;
}

bool UserArchiveFile::Read(IVFileInStream* in, const char* name, const Body& body, std::string* why, bool* newer) {
  if (!in) return false;
  VArchive ar(name ? name : "", in, Vision::File.GetManager(), 4096);
  int version = 0;
  ar >> version;
  char text[128] = "";
  // The checks run in order: too short, then newer, then invalid. With a game version of 20, a
  // file version of 30 is reported as newer, while 40 (20 ahead, beyond kNewerVersionsAhead) falls
  // through to the validity check.
  bool ok = ar.IsOK() && Vision::IsValidArchive(version);
  const bool newerGame = ar.IsOK() && IsNewerVersion(version, Vision::GetArchiveVersion());
  if (newer) *newer = newerGame;
  if (!ar.IsOK()) {
    snprintf(text, sizeof(text), "it is too short to hold a version");
  } else if (newerGame) {
    snprintf(text, sizeof(text), "its version %d is newer than this game's %d", version, Vision::GetArchiveVersion());
  } else if (!ok) {
    snprintf(text, sizeof(text), "its version %d is not valid", version);
  } else {
    // Set before body runs, so body can read each field the way the file's version wrote it.
    ar.SetLoadingVersion(version);
    body(ar);
    ok = ar.IsOK();
    if (!ok)
      snprintf(text, sizeof(text), "it is damaged or cut short at byte %lld of %lld", (long long)in->GetPos(),
               (long long)in->GetSize());
  }
  // Only the archive is closed here; the stream is the caller's.
  ar.Close();
  if (!ok && why) *why = text;
  return ok;
}

bool UserArchiveFile::ToBytes(const char* name, const Body& body, std::vector<uint8_t>& out) {
  VSmartPtr<VMemoryStream> memory = new VMemoryStream(name ? name : "");
  VMemoryOutStream* stream = new VMemoryOutStream(memory);
  bool ok = false;
  {
    VArchive ar(name ? name : "", stream, Vision::File.GetManager(), 4096);
    ar << Vision::GetArchiveVersion();
    body(ar);
    ok = ar.IsOK();
    ar.Close();
  }
  stream->Close();
  // out is filled only on success; after a failure it holds what it held before.
  if (ok) out.assign(memory->GetDataPtr(), memory->GetDataPtr() + memory->GetSize());
  return ok;
}

// All the bytes are built before the file is touched, so a body that fails leaves the old file as
// it was.
bool UserArchiveFile::Write(const char* path, const Body& body) {
  if (!path || !*path) return false;
  std::vector<uint8_t> bytes;
  return ToBytes(path, body, bytes) && ReplaceFile(path, bytes.data(), bytes.size());
}

bool UserArchiveFile::ReplaceFile(const char* path, const void* data, size_t size) {
  if (!path || !*path) return false;
  const std::string target = path;
  // The temporary file lies in the same folder, so the rename below stays on one file system;
  // mkstemp replaces the six X's with a name that is not in use.
  std::string temp = target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, size);
  // mkstemp makes the file private; these are ordinary files of the user's.
  ok = ok && fchmod(fd, 0644) == 0;
  // Flushed before the rename, so the new name never points at data that is not yet on the disk.
  ok = ok && fsync(fd) == 0;
  // close runs even after a failed step, because it comes first in the expression.
  ok = close(fd) == 0 && ok;
  // rename replaces the target in one step; a symbolic link at the target is replaced itself, not
  // the file it points to.
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    // The target is untouched on every failure here, so removing the temporary file is all the
    // cleanup needed.
    unlink(temp.c_str());
    return false;
  }
  const std::string folder = VFileHelper::GetDirectory(target.c_str());
  SyncFolder(folder);
  // The engine's cached listing of the folder is dropped, so later lookups see the new file.
  VFileHelper::ClearFolderCache(folder.empty() ? "." : folder.c_str());
  return true;
}

// ---- player files ------------------------------------------------------------------

PlayerFile::ReadResult PlayerFile::Read(const char* path, const UserArchiveFile::Body& body) {
  // A file that cannot be opened counts as Missing, not NotWhole, so it is never marked.
  if (!path || !*path) return Missing;
  IVFileInStream* in = Vision::File.Open(path);
  if (!in) return Missing;
  std::string why;
  bool newer = false;
  bool ok = false;
  // Checked before anything is read: a file far beyond what the game writes is
  // not its file, and reading it could exhaust the memory.
  const int64_t size = in->GetSize();
  if (size > m_maxBytes) {
    char text[128];
    snprintf(text, sizeof(text), "it is %lld bytes, more than the %lld this game reads", (long long)size,
             (long long)m_maxBytes);
    why = text;
  } else {
    ok = UserArchiveFile::Read(in, path, body, &why, &newer);
  }
  in->Close();
  // For example, a file of m_maxBytes + 1 bytes carries its size as the reason, newer stays false,
  // and it is marked through MarkNotRead.
  if (ok) return Whole;
  if (newer)
    MarkNewer(path, why.c_str());
  else
    MarkNotRead(path, why.c_str());
  return NotWhole;
}

void PlayerFile::MarkNotRead(const char* path, const char* why) {
  if (!path || !*path) return;
  Vision::Error.Warning("\"%s\" is not read whole: %s; it is kept aside before it is written again", path,
                        why && *why ? why : "unknown reason");
  // Only one path is held: marking a second path replaces the first.
  m_marked = path;
}

void PlayerFile::MarkNewer(const char* path, const char* why) {
  if (!path || !*path) return;
  // Without that text, a newer game's file is handled like a damaged one.
  if (!m_unsavedWhenNewer) {
    MarkNotRead(path, why);
    return;
  }
  // A newer game reads what it wrote; a copy aside would be found by nobody.
  if (m_held == path) return;
  m_held = path;
  Vision::Error.Warning("\"%s\" is not read: %s; it is left as it is, and %s", path,
                        why && *why ? why : "it is of a newer game", m_unsavedWhenNewer);
}

bool PlayerFile::KeepMarkedAside() {
  if (m_marked.empty()) return true;
  std::string kept;
  if (!KeepAside(m_marked.c_str(), kept)) {
    Vision::Error.Warning("\"%s\" cannot be kept aside (%s): it is not written", m_marked.c_str(), strerror(errno));
    return false;
  }
  if (!kept.empty()) Vision::Error.Warning("\"%s\" is kept as \"%s\"", m_marked.c_str(), kept.c_str());
  // Cleared only on success, so the next write tries again to keep the file aside.
  m_marked.clear();
  return true;
}

bool PlayerFile::Write(const char* path, const UserArchiveFile::Body& body) {
  std::vector<uint8_t> bytes;
  // ToBytes runs before Replace, so a failing body never moves a marked file aside.
  return path && *path && m_held != path && UserArchiveFile::ToBytes(path, body, bytes) && Replace(path, bytes);
}

bool PlayerFile::Replace(const char* path, const std::vector<uint8_t>& bytes) {
  if (!path || !*path || m_held == path) return false;
  // Only the file being written is kept aside; a mark on another path waits for that path's own
  // write.
  if (m_marked == path && !KeepMarkedAside()) return false;
  return UserArchiveFile::ReplaceFile(path, bytes.data(), bytes.size());
}

namespace {

// Renames from to to unless to exists; errno EEXIST when it does.
bool RenameNoReplace(const char* from, const char* to) {
  // RENAME_NOREPLACE fails with EEXIST when to exists; EINVAL, ENOSYS or ENOTSUP mean the rename
  // is not supported here.
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // A file system without that rename: a second name, then the first one goes
  // (link does not follow a link either).
  if (link(from, to) == 0) {
    unlink(from);
    return true;
  }
  if (errno != EPERM && errno != ENOTSUP) return false;
  struct stat st;
  if (lstat(to, &st) == 0) {
    errno = EEXIST;
    return false;
  }
  // Last fallback, for file systems without hard links: the existing name is checked by lstat
  // first.
  return rename(from, to) == 0;
}

}  // namespace

bool PlayerFile::KeepAside(const char* path, std::string& kept) {
  kept.clear();
  struct stat st;
  // A path that does not exist has nothing to keep, so it gives true; any other lstat error gives
  // false.
  if (lstat(path, &st) != 0) return errno == ENOENT;
  // For "settings.bin" the names tried are "settings.bin.bad", then "settings.bin.bad.1" to
  // "settings.bin.bad.9", each taken name skipped through EEXIST.
  for (int i = 0; i < 10; ++i) {
    std::string name = std::string(path) + ".bad";
    if (i > 0) name += '.', name += (char)('0' + i);
    if (!RenameNoReplace(path, name.c_str())) {
      if (errno == EEXIST) continue;
      // Gone meanwhile: nothing to keep.
      return errno == ENOENT;
    }
    const std::string folder = VFileHelper::GetDirectory(path);
    SyncFolder(folder);
    VFileHelper::ClearFolderCache(folder.empty() ? "." : folder.c_str());
    kept = name;
    return true;
  }
  Vision::Error.Warning("\"%s\" is not kept aside: \"%s.bad\" to \".bad.9\" are all taken", path, path);
  // True, so the owner's write still goes ahead; kept stays empty.
  return true;
}
