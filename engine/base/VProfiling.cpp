// Profiling elements and charts: a registry with counters.
#include "engine/base/VProfiling.h"

#include <string>
#include <vector>

namespace {
// starts and stops only count calls. parent is an element index, or -1.
struct Element {
  std::string name;
  int group;
  int parent;
  int starts = 0;
  int stops = 0;
};
struct Registry {
  std::vector<Element> elements;
  std::vector<std::string> groups;
  int chart = 0;
};
Registry& Reg() {
  // The registry is created on the first call to Reg.
  static Registry r;
  return r;
}
Element* Find(int id) {
  Registry& r = Reg();
  // An id is an index into elements. A negative or too large id gives null.
  return id >= 0 && id < (int)r.elements.size() ? &r.elements[id] : nullptr;
}
}  // namespace

int VProfiling::RegisterElement(const char* name, const char* group, int parentId) {
  if (!name || !*name) return -1;
  Registry& r = Reg();
  // The first registration of a name wins, and the group given later is ignored.
  for (size_t i = 0; i < r.elements.size(); ++i)
    if (r.elements[i].name == name) return (int)i;
  // A null group and an empty one share the same group.
  const std::string g = group ? group : "";
  int groupIndex = -1;
  for (size_t i = 0; i < r.groups.size(); ++i)
    if (r.groups[i] == g) groupIndex = (int)i;
  if (groupIndex < 0) {
    groupIndex = (int)r.groups.size();
    r.groups.push_back(g);
  }
  // A parent must already be registered. Otherwise the element gets -1.
  r.elements.push_back({name, groupIndex, Find(parentId) ? parentId : -1});
  return (int)r.elements.size() - 1;
}

void VProfiling::StartElement(int id) {
  if (Element* e = Find(id)) ++e->starts;
}

void VProfiling::StopElement(int id) {
  if (Element* e = Find(id)) ++e->stops;
}

void VProfiling::CountElement(int id, int times) {
  if (Element* e = Find(id); e && times > 0) {
    e->starts += times;
    e->stops += times;
  }
}

void VProfiling::NextChart() {
  Registry& r = Reg();
  // With 3 groups, chart 2 steps on to 0. Going back from 0 gives (0 + 3 - 1) % 3 = 2.
  if (!r.groups.empty()) r.chart = (r.chart + 1) % (int)r.groups.size();
}

void VProfiling::PreviousChart() {
  Registry& r = Reg();
  const int n = (int)r.groups.size();
  if (n > 0) r.chart = (r.chart + n - 1) % n;
}

void VProfiling::ResetMaxValues() {
  // Only the counters reset. Elements, groups and the current chart stay.
  for (Element& e : Reg().elements) e.starts = e.stops = 0;
}

int VProfiling::GetCurrentChart() { return Reg().chart; }

int VProfiling::GetStartCount(int id) {
  Element* e = Find(id);
  return e ? e->starts : -1;
}

int VProfiling::GetStopCount(int id) {
  Element* e = Find(id);
  return e ? e->stops : -1;
}


int VProfiling::GetChartCount() { return (int)Reg().groups.size(); }
