// A scratch program tree for end-to-end runs of the real launcher: a temporary
// root with bin/linux-x64/release/ holding copies of the built binaries, data/
// linked to the repository's data folder and a documents folder of its own.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

class ScratchProgram {
 public:
  struct Result {
    int exitStatus = -1;  // 0..255, or -1 when the program did not exit normally
    std::string out;
    std::string err;
  };

  // The binaries are copied (not linked): the program finds its folder, its
  // plug-ins and its data through its own path.
  ScratchProgram(const std::string& builtProgramDir, const std::string& sourceDir);
  ~ScratchProgram();
  ScratchProgram(const ScratchProgram&) = delete;
  ScratchProgram& operator=(const ScratchProgram&) = delete;

  const std::string& Root() const { return m_root; }
  const std::string& ProgramDir() const { return m_programDir; }
  const std::string& DocumentsDir() const { return m_documentsDir; }
  std::string ProgramPath() const { return m_programDir + "/Brinemark"; }

  // Deletes one binary of the program folder (e.g. "libvPhysX.so").
  bool RemoveFile(const std::string& name);

  // Runs Brinemark in its program folder with the given arguments. The
  // environment is the test's own plus ENGINE_VIDEO=null, ENGINE_DOCUMENTS_DIR
  // and the given variables (an empty value unsets one). A run that makes no
  // progress for a long while (its reads and writes, log and output stand still),
  // or outlasts nearly the test's time-out, is killed and reported with exit
  // status -1 and the reason at the end of err.
  Result Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});
  // Under the sanitizers a run in a window skips the exit-time leak scan (see Run)
  // unless it is asked for here.
  void CheckLeaksInAWindow() { m_leaksInAWindow = true; }
  // How long a run may stand still, and how long it may run at all, before it is
  // stopped. The defaults suit the real program on a busy machine.
  void SetGuard(std::chrono::seconds idle, std::chrono::seconds total) {
    m_idleLimit = idle;
    m_runLimit = total;
  }

  // Lines of the program folder's log.txt (empty when it is missing).
  std::vector<std::string> ReadLog() const;
  static std::string ReadFile(const std::string& path);

 private:
  std::string m_root;
  std::string m_programDir;
  std::string m_documentsDir;
  std::chrono::seconds m_idleLimit;
  std::chrono::seconds m_runLimit;
  bool m_leaksInAWindow = false;
};

#ifdef BRINEMARK_PROGRAM_DIR
// A scratch tree over the binaries of this build tree.
inline ScratchProgram MakeScratchProgram() { return ScratchProgram(BRINEMARK_PROGRAM_DIR, BRINEMARK_SOURCE_DIR); }
#endif
