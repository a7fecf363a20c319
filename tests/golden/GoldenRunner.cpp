// The launcher with checkpoints, for the replayed-campaign test: it runs the game
// as Brinemark does and, at the frames GOLDEN_FRAMES names ("frame=name;..."),
// after every save and after every load, writes the campaign as the save writer
// would (NN.gam) and a line of the checkpoints file GOLDEN_OUT/checkpoints.txt:
// "NN name frame location Class=count ...". The test copies it over Brinemark in a
// scratch program tree, so that it finds the plug-ins and the data as the program
// does. GOLDEN_TRACE logs the end of every frame, for measuring a path.
#include "Launcher.h"

#include "Managers/GameSessionManager.h"
#include "Managers/SaveGameManager.h"
#include "core/GameManager.h"
#include "core/VisMainApp.h"

#include "engine/Vision.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

class Checkpoints : public IVisCallbackHandler_cl {
 public:
  Checkpoints(const char* folder, const char* frames) : m_folder(folder ? folder : "") {
    std::istringstream list(frames ? frames : "");
    std::string item;
    while (std::getline(list, item, ';')) {
      const size_t eq = item.find('=');
      if (eq != std::string::npos) m_frames[std::stoul(item.substr(0, eq))] = item.substr(eq + 1);
    }
  }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    if (m_folder.empty() || !data) return;
    if (data->m_pSender == &SaveGameManagerProto::OnAfterSave) {
      Write("save");
    } else if (data->m_pSender == &SaveGameManagerProto::OnAfterLoad) {
      Write("load");
    } else if (VisMainApp::HasInstance()) {
      // Frames are numbered from 1, as the replayed input numbers them.
      const unsigned frame = VisMainApp::GetInstance()->GetFrameCount() + 1;
      // With GOLDEN_TRACE the log shows where each frame ends, for measuring a path.
      if (m_trace) Vision::Error.SystemMessage("golden: frame %u done", frame);
      const auto at = m_frames.find(frame);
      if (at != m_frames.end()) Write(at->second);
    }
  }

 private:
  void Write(const std::string& name) {
    // Writing the campaign announces a save (ships store their placement) even in
    // the middle of a checkpoint after one: the same in every run.
    if (m_writing) return;
    m_writing = true;
    char number[8];
    std::snprintf(number, sizeof number, "%02d", m_count++);
    std::vector<uint8_t> bytes;
    if (GameSessionManager::HasInstance()) bytes = SaveGameManagerProto::GetInstance()->WriteSaveGameBytes();
    std::ofstream(m_folder + "/" + number + ".gam", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());

    std::map<std::string, int> classes;
    for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
      if (e && !e->IsMarkedRemoved()) ++classes[e->GetClassTypeName()];
    std::ofstream list(m_folder + "/checkpoints.txt", std::ios::app);
    const unsigned frame = VisMainApp::HasInstance() ? VisMainApp::GetInstance()->GetFrameCount() + 1 : 0;
    const int location = GameManager::HasInstance() ? GameManager::GetInstance()->GetLocation() : -1;
    list << number << ' ' << name << ' ' << frame << ' ' << location;
    for (const auto& [type, count] : classes) list << ' ' << type << '=' << count;
    list << '\n';
    m_writing = false;
  }

  std::string m_folder;
  bool m_trace = std::getenv("GOLDEN_TRACE") != nullptr;
  std::map<unsigned, std::string> m_frames;
  int m_count = 0;
  bool m_writing = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  Checkpoints checkpoints(std::getenv("GOLDEN_OUT"), std::getenv("GOLDEN_FRAMES"));
  Vision::Callbacks.OnFrameUpdateLate.RegisterCallback(&checkpoints);
  SaveGameManagerProto::OnAfterSave.RegisterCallback(&checkpoints);
  SaveGameManagerProto::OnAfterLoad.RegisterCallback(&checkpoints);
  const int status = Launcher::Run(commandLine.c_str());
  Vision::Callbacks.OnFrameUpdateLate.DeregisterCallback(&checkpoints);
  SaveGameManagerProto::OnAfterSave.DeregisterCallback(&checkpoints);
  SaveGameManagerProto::OnAfterLoad.DeregisterCallback(&checkpoints);
  return status;
}
