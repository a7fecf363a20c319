// Bounded reads for saved blocks: counts and strings are checked against what the
// rest of the archive can still hold (and against the field's own limit), so that a
// damaged or hostile file fails its block cleanly instead of being trusted. A string
// is written under the limit it is read with.
#pragma once

#include "engine/base/VArchive.h"
#include "engine/base/VString.h"
#include "engine/base/VisError.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace ArchiveLimits {

// Reads an int32 count. False, with the archive marked failed, when the archive has
// already failed, the count is negative or above maxCount, or count items of at least
// minItemBytes each cannot fit into the bytes left.
inline bool ReadCount(VArchive& ar, int& count, int minItemBytes, int maxCount = INT_MAX) {
  count = 0;
  int n = 0;
  ar >> n;
  if (!ar.IsOK() || n < 0 || n > maxCount || (int64_t)n * (minItemBytes > 0 ? minItemBytes : 1) > ar.GetRemaining()) {
    ar.MarkFailed();
    return false;
  }
  count = n;
  return true;
}

// Reads an archive string of at most maxLength bytes (a negative length is the empty
// string). False, with the archive marked failed, for a longer or truncated string.
inline bool ReadString(VArchive& ar, VString& out, int maxLength) {
  out.Reset();
  int n = 0;
  ar >> n;
  if (!ar.IsOK()) return false;
  if (n <= 0) return true;
  if (n > maxLength || (int64_t)n > ar.GetRemaining()) {
    ar.MarkFailed();
    return false;
  }
  std::string text((size_t)n, '\0');
  if (ar.Read(text.data(), (size_t)n) != (size_t)n) {
    ar.MarkFailed();
    return false;
  }
  out.Str() = std::move(text);
  return true;
}

// Writes an archive string that ReadString with the same maxLength takes back. A longer
// one is not written: the storing archive fails, with one warning naming the block and
// the field, as it does for a number that is no number, so that a save the reader
// would refuse is never written.
inline bool FitsString(VArchive& ar, size_t length, int maxLength, const char* block, const char* field) {
  if (length <= (size_t)(maxLength > 0 ? maxLength : 0)) return true;
  if (ar.IsOK())
    Vision::Error.Warning("%s: the %s has %zu bytes, more than the %d a save keeps; it is not written", block, field,
                          length, maxLength);
  ar.MarkFailed();
  return false;
}

inline void WriteString(VArchive& ar, const VString& text, int maxLength, const char* block, const char* field) {
  if (FitsString(ar, (size_t)text.GetLength(), maxLength, block, field)) ar << text;
}

// The same for a C string; null stays null.
inline void WriteString(VArchive& ar, const char* text, int maxLength, const char* block, const char* field) {
  if (FitsString(ar, text ? std::strlen(text) : 0, maxLength, block, field)) ar << text;
}

}  // namespace ArchiveLimits
