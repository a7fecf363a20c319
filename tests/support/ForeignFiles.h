// A foreign script outside the data folders that leaves a mark in the log if it
// runs, the names that reach it (its absolute path, a climb out of a data folder two
// levels below its folder, and a drive letter), and, once watching, a record of every
// file the engine opens. For tests of names a script or a save hands on.
#pragma once

#include "core/VFileSystemProfiler.h"

#include "engine/Vision.h"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(Vision::File.AddDataDirectory((root / "a" / "b").c_str()));
    Vision::File.ClearCache();
    m_names = {(root / "evil" / "x.lua").string(), "..\\..\\evil\\x.lua", "C:\\evil\\x.lua"};
  }
  ~ForeignFiles() {
    if (VFileSystemProfiler::GetInstalled()) VFileSystemProfiler::Uninstall();
    std::filesystem::remove_all(m_root);
  }
  ForeignFiles(const ForeignFiles&) = delete;
  ForeignFiles& operator=(const ForeignFiles&) = delete;

  const std::vector<std::string>& Names() const { return m_names; }
  bool IsForeign(const std::string& name) const {
    for (const std::string& n : m_names)
      if (n == name) return true;
    return false;
  }

  // From now on every file the engine opens is recorded.
  void Watch() { VFileSystemProfiler::Install(); }
  // The recorded files that are foreign.
  std::vector<std::string> Opened() const {
    std::vector<std::string> opened;
    if (const VFileSystemProfiler* files = VFileSystemProfiler::GetInstalled())
      for (int i = 0; i < files->GetEntryCount(); ++i) {
        const std::string name = files->GetEntry(i).fileName.AsChar();
        if (name.find("evil") != std::string::npos) opened.push_back(name);
      }
    return opened;
  }

 private:
  std::filesystem::path m_root;
  std::vector<std::string> m_names;
};
