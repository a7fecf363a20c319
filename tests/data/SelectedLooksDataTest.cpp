// The GUI looks draw a selected tab or row readably: in every selected state of a
// look, the text colour stands out from the selection face it is drawn on (the
// face's mean colour in its imageset's picture), by a contrast ratio of at least 3.
#include "engine/render/VImageFile.h"

#include <gtest/gtest.h>

#include <expat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kGui = fs::path(BRINEMARK_SOURCE_DIR) / "data" / "gui";

// A parsed XML element; ReadXml returns a nameless root whose children are the document's top
// elements.
struct Node {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<std::unique_ptr<Node>> children;
  // Used only while parsing: the end-tag handler climbs back to it.
  Node* parent = nullptr;

  // A missing attribute reads as an empty string, which callers treat as absent.
  std::string Attr(const char* key) const {
    auto it = attributes.find(key);
    return it == attributes.end() ? "" : it->second;
  }
  // Every node below this one (depth first) of that element name.
  void Collect(const std::string& element, std::vector<const Node*>& out) const {
    // Pre-order and recursive; the node itself is never included, only its descendants.
    for (const auto& child : children) {
      if (child->name == element) out.push_back(child.get());
      child->Collect(element, out);
    }
  }
  std::vector<const Node*> All(const std::string& element) const {
    std::vector<const Node*> out;
    Collect(element, out);
    return out;
  }
};

// Reads the whole file at once; a parse error fails the current test but still returns whatever
// tree was built up to the error.
std::unique_ptr<Node> ReadXml(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto root = std::make_unique<Node>();
  Node* at = root.get();
  XML_Parser parser = XML_ParserCreate(nullptr);
  // The handlers share the cursor through a pointer to it: a start tag appends a child and
  // descends into it, an end tag climbs to the parent.
  XML_SetUserData(parser, &at);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        Node*& current = *static_cast<Node**>(data);
        auto node = std::make_unique<Node>();
        node->name = name;
        node->parent = current;
        // Expat passes attributes as a null-terminated flat list of name, value, name, value.
        for (int i = 0; attributes[i]; i += 2) node->attributes[attributes[i]] = attributes[i + 1];
        current->children.push_back(std::move(node));
        current = current->children.back().get();
      },
      [](void* data, const XML_Char*) {
        Node*& current = *static_cast<Node**>(data);
        current = current->parent;
      });
  const std::string s = text.str();
  // The final flag of 1 makes this single call parse the whole document.
  const bool ok = XML_Parse(parser, s.data(), (int)s.size(), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  EXPECT_TRUE(ok) << path;
  return root;
}

struct Colour {
  double r = 0, g = 0, b = 0;
};

// "AARRGGBB" as a look writes a colour.
Colour ParseColour(const std::string& argb) {
  // Base 16, and the alpha byte is dropped: "FF336699" gives r = 0x33/255 = 0.2, g = 0.4, b = 0.6.
  // Text that is not hex gives 0, which is black.
  const unsigned long v = std::strtoul(argb.c_str(), nullptr, 16);
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

double Luminance(const Colour& c) {
  // Relative luminance of sRGB: each channel is linearised and then weighted, so white gives 1 and
  // black gives 0.
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double Contrast(const Colour& a, const Colour& b) {
  const double la = Luminance(a), lb = Luminance(b);
  // The ratio runs from 1 to 21; white on black gives (1 + 0.05) / (0 + 0.05) = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The mean colour of an image ("Set/Image") of the bundled imagesets.
bool FaceColour(const std::string& image, Colour& out) {
  // Names without a "/" cannot name an image of a set.
  const size_t slash = image.find('/');
  if (slash == std::string::npos) return false;
  const fs::path setFile = kGui / "imagesets" / (image.substr(0, slash) + ".imageset");
  const std::unique_ptr<Node> set = ReadXml(setFile);
  const std::vector<const Node*> sets = set->All("Imageset");
  // The picture file is taken from the first Imageset element only.
  if (sets.empty()) return false;
  VImage picture;
  if (!VImageFile::Read((kGui / "imagesets" / sets[0]->Attr("imagefile")).string().c_str(), picture)) return false;
  for (const Node* entry : set->All("Image")) {
    if (entry->Attr("name") != image.substr(slash + 1)) continue;
    const int x0 = std::atoi(entry->Attr("xPos").c_str()), y0 = std::atoi(entry->Attr("yPos").c_str());
    const int w = std::atoi(entry->Attr("width").c_str()), h = std::atoi(entry->Attr("height").c_str());
    // The sums are added to out, so the caller must pass a zeroed Colour, as the default Colour
    // is.
    double n = 0;
    // The rectangle is clipped to the picture, and n counts only the pixels inside it.
    for (int y = y0; y < y0 + h && y < picture.height; ++y)
      for (int x = x0; x < x0 + w && x < picture.width; ++x) {
        // Four bytes per pixel, in rows; the alpha byte is ignored.
        const unsigned char* p = &picture.rgba[((size_t)y * picture.width + x) * 4];
        out.r += p[0] / 255.0;
        out.g += p[1] / 255.0;
        out.b += p[2] / 255.0;
        ++n;
      }
    // A rectangle lying wholly outside the picture, or of zero size, has no mean.
    if (n == 0) return false;
    out = {out.r / n, out.g / n, out.b / n};
    return true;
  }
  // No image of that name exists in the set.
  return false;
}

TEST(SelectedLooksData, SelectedTextStandsOutFromItsSelectionFace) {
  const std::unique_ptr<Node> looks = ReadXml(kGui / "looknfeel" / "CorallineLook.looknfeel");
  int checked = 0;
  for (const Node* look : looks->All("WidgetLook")) {
    // Images and colours named by a property are resolved to that property's initial value only.
    std::map<std::string, std::string> defaults;
    for (const Node* property : look->All("PropertyDefinition"))
      defaults[property->Attr("name")] = property->Attr("initialValue");
    std::map<std::string, const Node*> sections;
    for (const Node* section : look->All("ImagerySection")) sections[section->Attr("name")] = section;

    for (const Node* state : look->All("StateImagery")) {
      const std::string stateName = state->Attr("name");
      // Every state whose name starts with "Selected" is checked, except SelectedDisabled.
      if (stateName.rfind("Selected", 0) != 0 || stateName == "SelectedDisabled") continue;
      SCOPED_TRACE(look->Attr("name") + " " + stateName);
      // The face: the image of the state's "selected" section; the text: the
      // colour its label is drawn with.
      std::string image, text;
      for (const Node* use : state->All("Section")) {
        auto section = sections.find(use->Attr("section"));
        if (use->Attr("section") == "selected" && section != sections.end()) {
          // The last fixed image wins, and an image property overrides any fixed one.
          for (const Node* fixed : section->second->All("Image")) image = fixed->Attr("name");
          for (const Node* property : section->second->All("ImageProperty")) image = defaults[property->Attr("name")];
        }
        // The text colour may come from any section the state uses; the last one found wins.
        for (const Node* colour : use->All("ColourProperty")) text = defaults[colour->Attr("name")];
      }
      // States lacking either a face or a text colour are skipped, not failed.
      if (image.empty() || text.empty()) continue;
      Colour face;
      ASSERT_TRUE(FaceColour(image, face)) << image;
      EXPECT_GE(Contrast(ParseColour(text), face), 3.0) << "text " << text << " on " << image;
      // Only the pairs actually compared are counted, so a parse that finds too few of them fails
      // below.
      ++checked;
    }
  }
  // The tab buttons' and the radio buttons' selected states.
  EXPECT_GE(checked, 5);
}

}  // namespace
