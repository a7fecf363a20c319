// The frame's draw list.
#include "engine/render/VisDrawList.h"

#include <algorithm>

// A linear pass over the whole list.
int VisDrawList_cl::Count(int kind) const {
  int n = 0;
  for (const VisDrawItem_t& item : m_items)
    if (item.kind == kind) ++n;
  return n;
}

// The pointer points into the vector and is invalidated by any later Add, Remove or Clear.
const VisDrawItem_t* VisDrawList_cl::Find(const void* object, int kind) const {
  for (const VisDrawItem_t& item : m_items)
    if (item.object == object && item.kind == kind) return &item;
  return nullptr;
}

void VisDrawList_cl::Remove(const void* object, int kind) {
  // Erase-remove keeps the remaining items in their order.
  m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                               [&](const VisDrawItem_t& item) { return item.object == object && item.kind == kind; }),
                m_items.end());
}
