// The preview beside each save: the scene without the GUI as a small JPEG.
#include "Managers/SaveGameManager.h"

#include "Managers/SaveGameFile.h"
#include "core/VisMainApp.h"
#include "gui/GUIManager.h"

#include "engine/Vision.h"
#include "engine/base/VisError.h"
#include "engine/render/VImageMap.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

const int kPreviewQuality = 70;

}  // namespace

// Hides the GUI, renders, and reads the back buffer. It then flips the image to top-down R,G,B,
// scales it to kPreviewWidth by kPreviewHeight and encodes it as a JPEG. The result goes to the
// slot's file path with ".jpg" appended, through an AtomicFile. A read, scale, encode or path
// failure returns quietly; a write failure only logs a warning.
void SaveGameManagerProto::SaveThumbnail(const SaveSlotInfo& slot) {
  const int w = VVideo::IsInitialized() ? VVideo::GetCurrentWidth() : 0;
  const int h = VVideo::IsInitialized() ? VVideo::GetCurrentHeight() : 0;
  // Without a window there is no picture to read: the old preview stays.
  if (w <= 0 || h <= 0 || VVideo::IsHeadless()) return;
  // Three bytes per pixel, so a 1280 by 720 screen needs 2,764,800 bytes.
  std::vector<uint8_t> pixels((size_t)w * h * 3);

  GUIManager* gui = GUIManager::HasInstance() ? GUIManager::GetInstance() : nullptr;
  // The GUI is off only for the renders and the read; it is switched back on before the read's
  // result is checked, so a failed read never leaves it hidden.
  if (gui) gui->EnableGUI(false);
  if (VisMainApp::HasInstance()) {
    VisMainApp::GetInstance()->RenderOnlyVisuals();
    VisMainApp::GetInstance()->RenderOnlyVisuals();
  }
  // Reads the whole w by h screen from its origin into the buffer; the GUI-free renders above must
  // come first.
  const bool read = Vision::Game.WriteScreenToBuffer(0, 0, w, h, pixels.data());
  if (gui) gui->EnableGUI(true);
  if (!read) return;

  // The back buffer's rows run from the bottom, its pixels B, G, R.
  const size_t row = (size_t)w * 3;
  // Swaps row r with row h-1-r; for h = 5 that swaps rows 0 and 4 and rows 1 and 3, and row 2
  // stays where it is.
  for (int r = 0; r < h / 2; ++r)
    std::swap_ranges(pixels.begin() + (std::ptrdiff_t)(r * row), pixels.begin() + (std::ptrdiff_t)((r + 1) * row),
                     pixels.begin() + (std::ptrdiff_t)((h - 1 - r) * row));
  // Swapping the first and third byte of each triple turns B,G,R into R,G,B.
  for (size_t i = 0; i + 2 < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);

  // The pixel buffer is moved into the image and is not used after this line.
  VImageMap image(w, h, std::move(pixels));
  std::vector<uint8_t> jpeg;
  char path[V_DOCUMENT_FOLDER_SIZE];
  // m_iIndex + 1 is the one-based slot number GetSaveGameFile takes, so the preview lands beside
  // that slot's ".gam" file.
  if (!image.Scale(kPreviewWidth, kPreviewHeight) || !image.EncodeJpeg(kPreviewQuality, jpeg) ||
      !GetSaveGameFile(path, slot.m_iIndex + 1))
    return;
  strcat(path, ".jpg");
  save_file::AtomicFile file(path);
  if (!file.Open() || !file.Write(jpeg.data(), jpeg.size()) || !file.Commit())
    Vision::Error.Warning("SaveThumbnail: \"%s\" cannot be written: %s", path, file.GetError());
}

// True only when the file opens and parses as a JPEG whose width and height are both at least 1
// and no larger than the preview size.
bool SaveGameManagerProto::IsPreviewAcceptable(const char* path) {
  std::vector<uint8_t> bytes;
  IVFileInStream* in = path ? Vision::File.Open(path) : nullptr;
  if (!in) return false;
  const int64_t size = in->GetSize();
  // An empty file or one over kMaxPreviewBytes is not read at all, so the size check below runs on
  // an empty buffer.
  if (size > 0 && (uint64_t)size <= kMaxPreviewBytes) {
    bytes.resize((size_t)size);
    // Trimmed to the count Read returns, so a short read keeps only the bytes that arrived.
    bytes.resize(in->Read(bytes.data(), bytes.size()));
  }
  in->Close();
  int width = 0, height = 0;
  return VImageMap::ReadJpegSize(bytes.data(), bytes.size(), width, height) && width > 0 && height > 0 &&
         width <= kPreviewWidth && height <= kPreviewHeight;
}
