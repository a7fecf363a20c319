// The save-game file's whole-file check alone over arbitrary bytes: what a load
// decides before anything of the running game changes. No crash, no sanitizer
// report, no leak, and the same verdict a second time. No engine and no campaign
// run, so it makes thousands of runs where fuzz_save_file, which reads what passes
// into a fresh campaign, makes a few. Its seeds and words are fuzz_save_file's.
// fuzz-libs: Tidework
#include "Managers/SaveGameManager.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  SaveGameManagerProto* saves = SaveGameManagerProto::GetInstance();
  const bool whole = saves->CheckSaveGameBytes(bytes);
  if (saves->CheckSaveGameBytes(bytes) != whole) abort();
  return 0;
}
