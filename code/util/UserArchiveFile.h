// A small archive file of the player's own (settings.bin, jokes.bin): the engine's
// archive version as int32, then the owner's data. A file is replaced whole: its
// bytes go into a temporary file in the same folder, which is renamed over the old
// one, so a crash or a full disk never leaves a truncated file behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IVFileInStream;
class VArchive;

class UserArchiveFile {
 public:
  typedef std::function<void(VArchive&)> Body;

  // Opens the file through the engine's file manager, reads the version into the
  // archive's loading version and runs body. False when the file is absent, the
  // version is not a valid archive version or body leaves the archive failed.
  static bool Read(const char* path, const Body& body);
  // The same over an open stream, which the caller keeps and closes. On failure,
  // why says so when given, and newer whether the file's version is newer than
  // the game's (IsNewerVersion); a version beyond that is damage, not valid.
  static bool Read(IVFileInStream* in, const char* name, const Body& body, std::string* why = nullptr,
                   bool* newer = nullptr);
  // Whether a version is that of a newer game's file: versions move on by small
  // steps, so one more than kNewerVersionsAhead ahead of the game's own is damage
  // (four damaged bytes almost always read as a number far above any version).
  static constexpr int kNewerVersionsAhead = 15;
  static bool IsNewerVersion(int64_t version, int64_t own) {
    return version > own && version - own <= kNewerVersionsAhead;
  }
  // Writes the current archive version and body's data. False when any step fails;
  // the old file is then untouched.
  static bool Write(const char* path, const Body& body);
  // The bytes Write would write; false when body leaves the archive failed.
  static bool ToBytes(const char* name, const Body& body, std::vector<uint8_t>& out);
  // Replaces the file with the bytes: a fresh temporary file beside it (removed
  // again on failure), every write checked, flushed to the disk, renamed over the
  // old file. A link at the path is replaced, never followed.
  static bool ReplaceFile(const char* path, const void* data, size_t size);
  // The path of a file of that name in the player's product folder,
  // <documents>/Fenwold/Brinemark, which is made when missing. False without a
  // documents folder or when the product folder cannot be made.
  static bool GetUserFilePath(const char* fileName, std::string& out);
};

// One of the player's files as its owner reads and writes it. A file that is there
// but does not read whole (damaged, cut short, larger than its owner's bound, or
// written by a newer game) is logged with its path and the reason, and before the
// owner's next write it is kept aside: renamed to "<path>.bad", so that the write
// does not destroy what the player had. A ".bad" file is never replaced: when it
// exists, the first free of "<path>.bad.1" .. "<path>.bad.9" is taken; with all ten
// taken the damaged file is not kept (a warning says so) and the write goes ahead.
// An owner may instead leave a newer game's file where it is: it is then never
// written in this run.
class PlayerFile {
 public:
  enum ReadResult { Missing, Whole, NotWhole };

  // maxBytes: a larger file is not read and counts as damaged. unsavedWhenNewer:
  // when given, a file of a newer game stays as it is and nothing is written over
  // it in this run; the log says so once, naming with this text what is not saved.
  explicit PlayerFile(int64_t maxBytes, const char* unsavedWhenNewer = nullptr)
      : m_maxBytes(maxBytes), m_unsavedWhenNewer(unsavedWhenNewer) {}

  // UserArchiveFile::Read. What body read before a failure is the owner's to keep.
  ReadResult Read(const char* path, const UserArchiveFile::Body& body);
  // For what only the owner sees (a damaged record): logged and kept aside as above.
  void MarkNotRead(const char* path, const char* why);
  // The owner's own content version is newer than it reads: as a newer archive.
  void MarkNewer(const char* path, const char* why);
  // UserArchiveFile::Write and ReplaceFile, after keeping a marked file aside;
  // false, and the file untouched, when it cannot be kept aside or is a newer
  // game's file left in place.
  bool Write(const char* path, const UserArchiveFile::Body& body);
  bool Replace(const char* path, const std::vector<uint8_t>& bytes);
  bool IsMarked() const { return !m_marked.empty(); }
  // A newer game's file is left in place and not written.
  bool IsHeld() const { return !m_held.empty(); }

  // Renames the file (or a link at the path, which is not followed) to the first
  // free of the names above; an existing name is never replaced. True when it was
  // kept, when there is no file, or when every name is taken; kept names the copy
  // (empty when none was made).
  static bool KeepAside(const char* path, std::string& kept);

 private:
  bool KeepMarkedAside();
  int64_t m_maxBytes;
  const char* m_unsavedWhenNewer;
  std::string m_marked;  // the path to keep aside before the next write
  std::string m_held;    // a newer game's file, never written in this run
};
