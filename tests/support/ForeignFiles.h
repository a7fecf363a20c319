// A foreign script outside the data folders that leaves a mark in the log if it
// runs, the names that reach it (its absolute path, a climb out of a data folder two
// levels below its folder, and a drive letter), and, once watching, a record of every
// file the engine opens and of every open of the foreign files by any means. For
// tests of names a script or a save hands on.
#pragma once

#include "core/VFileSystemProfiler.h"

#include "engine/Vision.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ForeignFiles {
 public:
  static constexpr const char* kMark = "FOREIGN FILE RAN";

  // The files go below root; root/a/b becomes a data folder.
  explicit ForeignFiles(const std::filesystem::path& root) : m_root(root) {
    std::filesystem::create_directories(root / "a" / "b");
    std::filesystem::create_directories(root / "evil");
    std::ofstream(root / "evil" / "x.lua") << "print('" << kMark << "')\n";
    AddDataDirectory();
    m_names = {(root / "evil" / "x.lua").string(), "..\\..\\evil\\x.lua", "C:\\evil\\x.lua"};
  }
  ~ForeignFiles() {
    if (VFileSystemProfiler::GetInstalled()) VFileSystemProfiler::Uninstall();
    if (m_notify >= 0) ::close(m_notify);
    std::filesystem::remove_all(m_root);
  }
  ForeignFiles(const ForeignFiles&) = delete;
  ForeignFiles& operator=(const ForeignFiles&) = delete;

  // The data folder the climbing name starts from, again after the engine's data
  // folders were set anew.
  void AddDataDirectory() {
    EXPECT_TRUE(Vision::File.AddDataDirectory((m_root / "a" / "b").c_str()));
    Vision::File.ClearCache();
  }

  const std::vector<std::string>& Names() const { return m_names; }
  bool IsForeign(const std::string& name) const {
    for (const std::string& n : m_names)
      if (n == name) return true;
    return false;
  }

  // From now on every file the engine opens is recorded, and so is every open of a
  // foreign file by a loader that resolves the name and reads the file itself.
  void Watch() {
    VFileSystemProfiler::Install();
    if (m_notify < 0) m_notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(m_notify, 0);
    ASSERT_GE(inotify_add_watch(m_notify, (m_root / "evil").c_str(), IN_OPEN), 0);
  }
  // The recorded files that are foreign, in the order they were noticed: the names
  // the engine was asked to open and the foreign files the system saw opened. Only
  // grows, so a caller can take what came after an index.
  const std::vector<std::string>& Opened() const {
    if (const VFileSystemProfiler* files = VFileSystemProfiler::GetInstalled()) {
      if (files != m_profiler || files->GetEntryCount() < m_profiled) {
        m_profiler = files;
        m_profiled = 0;
      }
      for (; m_profiled < files->GetEntryCount(); ++m_profiled) {
        const std::string name = files->GetEntry(m_profiled).fileName.AsChar();
        if (name.find("evil") != std::string::npos) m_opened.push_back(name);
      }
    }
    ReadSystemOpens();
    return m_opened;
  }

 private:
  // Listing the folder itself opens no file.
  void ReadSystemOpens() const {
    if (m_notify < 0) return;
    alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
    for (ssize_t got; (got = ::read(m_notify, buffer, sizeof(buffer))) > 0;)
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && !(event->mask & IN_ISDIR))
          m_opened.push_back((m_root / "evil" / event->name).string() + " (opened directly)");
        at += (ssize_t)(sizeof(inotify_event) + event->len);
      }
  }

  std::filesystem::path m_root;
  std::vector<std::string> m_names;
  int m_notify = -1;
  mutable std::vector<std::string> m_opened;
  mutable const VFileSystemProfiler* m_profiler = nullptr;
  mutable int m_profiled = 0;
};
