// The keys of the English string file, for tests that check data names only known texts.
#pragma once

#include <fstream>
#include <map>
#include <set>
#include <string>

// Every key of the file with its English text.
inline std::map<std::string, std::string> StringEntries() {
  std::map<std::string, std::string> entries;
  std::ifstream in(BRINEMARK_SOURCE_DIR "/data/localization/strings_en.txt");
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    const size_t text = line.find_first_not_of(' ', eq + 1);
    entries[key] = text == std::string::npos ? std::string() : line.substr(text);
  }
  return entries;
}

inline std::set<std::string> StringKeys() {
  std::set<std::string> keys;
  for (const auto& [key, text] : StringEntries()) keys.insert(key);
  return keys;
}

// The English text of a key, "" when the file has none.
inline std::string StringText(const std::string& key) {
  const std::map<std::string, std::string> entries = StringEntries();
  const auto it = entries.find(key);
  return it == entries.end() ? std::string() : it->second;
}
