// Scratch program trees and runs of the real launcher for end-to-end tests.
#include "ScratchProgram.h"

#include "engine/base/VSanitizer.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {
const char* const kBinaries[] = {"Brinemark", "libengine.so", "libTidework.so", "libVisionEnginePlugin.so",
                                 "libvPhysX.so", "libSoundEnginePlugin.so"};
// A run is stopped as hung when it has made no progress for this long. A slow run
// (a window on a busy machine, the sanitizers) goes on as long as it advances.
#if V_ADDRESS_SANITIZER
const auto kIdleLimit = std::chrono::seconds(150);
#else
const auto kIdleLimit = std::chrono::seconds(60);
#endif
// A run that advances but never ends is stopped a little before the test's own
// time-out, so that the test still reports it with the program's output. (The
// benchmarks that start the program have no time-out of ctest's.)
#ifndef BRINEMARK_TEST_TIMEOUT
#define BRINEMARK_TEST_TIMEOUT 600
#endif
const auto kRunLimit = std::chrono::seconds(BRINEMARK_TEST_TIMEOUT - 20);

// What a running program has done so far: the bytes it has read and written (its
// data, and the display's socket, to which each frame of a window goes) and the
// sizes of its log and output. Any change is progress.
unsigned long long Progress(pid_t pid, const std::vector<std::string>& files) {
  unsigned long long total = 0;
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  unsigned long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:" || key == "wchar:") total += value;
  for (const std::string& file : files) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (!ec) total += size;
  }
  return total;
}
}  // namespace

ScratchProgram::ScratchProgram(const std::string& builtProgramDir, const std::string& sourceDir)
    : m_idleLimit(kIdleLimit), m_runLimit(kRunLimit) {
  std::string pattern = (fs::temp_directory_path() / "brinemark-e2e-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return;
  m_root = pattern;
  m_programDir = m_root + "/bin/linux-x64/release";
  m_documentsDir = m_root + "/documents";
  fs::create_directories(m_programDir);
  fs::create_directories(m_documentsDir);
  for (const char* name : kBinaries) {
    std::error_code ec;
    fs::copy_file(fs::path(builtProgramDir) / name, fs::path(m_programDir) / name, fs::copy_options::overwrite_existing, ec);
  }
  std::error_code ec;
  fs::create_directory_symlink(fs::path(sourceDir) / "data", fs::path(m_root) / "data", ec);
}

ScratchProgram::~ScratchProgram() {
  std::error_code ec;
  // BRINEMARK_KEEP_SCRATCH keeps the tree (its log, shots and saves) to look at.
  if (!m_root.empty() && !getenv("BRINEMARK_KEEP_SCRATCH")) fs::remove_all(m_root, ec);
}

bool ScratchProgram::RemoveFile(const std::string& name) {
  std::error_code ec;
  return fs::remove(fs::path(m_programDir) / name, ec);
}

ScratchProgram::Result ScratchProgram::Run(const std::vector<std::string>& args,
                                           const std::map<std::string, std::string>& env) {
  Result result;
  const std::string outPath = m_root + "/stdout.txt";
  const std::string errPath = m_root + "/stderr.txt";

  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  vars["ENGINE_VIDEO"] = "null";
  vars["ENGINE_DOCUMENTS_DIR"] = m_documentsDir;
  for (const auto& [name, value] : env) {
    if (value.empty())
      vars.erase(name);
    else
      vars[name] = value;
  }
  // With a window, Mesa's driver threads are still running when the sanitizer's
  // exit-time leak scan stops the world, and that scan now and then crashes on
  // them. Leaks are still checked by every headless run and in-process test, and by
  // the windowed runs that ask for it.
  const auto asan = vars.find("ASAN_OPTIONS");
  if (vars["ENGINE_VIDEO"] != "null" && asan != vars.end() && !m_leaksInAWindow) asan->second += ":detect_leaks=0";
  std::vector<std::string> envStrings;
  for (const auto& [name, value] : vars) envStrings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string program = ProgramPath();
  std::vector<std::string> argStrings = args;
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(m_programDir.c_str()) != 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    // Files the test's other threads hold open (a program copy being written) must
    // not live on in this program: the kernel refuses to start a copy that any
    // process still has open for writing (ETXTBSY). Another child may still hold one
    // for the moment before its own exec, which the retries wait out.
    if (close_range(3, ~0u, 0) != 0)
      for (int fd = 3; fd < 1024; ++fd) close(fd);
    for (int tries = 0; tries < 200; ++tries) {
      execve(program.c_str(), argv.data(), envp.data());
      if (errno != ETXTBSY) break;
      usleep(10000);
    }
    _exit(127);
  }

  int status = 0;
  const std::vector<std::string> outputs = {outPath, errPath, m_programDir + "/log.txt"};
  const auto start = std::chrono::steady_clock::now();
  auto lastProgress = start;
  auto lastSample = start;
  unsigned long long progress = 0;
  std::string stopped;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return result;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastSample >= std::chrono::milliseconds(500)) {
      lastSample = now;
      const unsigned long long p = Progress(pid, outputs);
      if (p != progress) {
        progress = p;
        lastProgress = now;
      }
    }
    if (now - lastProgress > m_idleLimit)
      stopped = "no progress for " + std::to_string(m_idleLimit.count()) + " s";
    else if (now - start > m_runLimit)
      stopped = "still running after " + std::to_string(m_runLimit.count()) + " s";
    if (!stopped.empty()) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (status != -1 && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  if (!stopped.empty()) result.err += "\n[scratch program stopped: " + stopped + "]\n";
  return result;
}

std::vector<std::string> ScratchProgram::ReadLog() const {
  std::vector<std::string> lines;
  std::ifstream in(m_programDir + "/log.txt");
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string ScratchProgram::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
