// Calls on a picture's files that a file system that stopped answering holds: a row block's write
// or the file's end, in the save folder or in the temporary folder, waited for up to the flush
// bound since the save last moved, then given up. The held call is left to the system; the picture
// is named lost with its folder and that cause.
#include <filesystem>
#include <string>

#include "foundation/Bundle.h"
#include "imageio/AtomicFile.h"
#include "launcher/AppDelegate.h"

namespace {

namespace fs = std::filesystem;

std::string folderKey(const std::string& folder) {
  std::string key = fs::path(folder).lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

}  // namespace

bool Zorvik_AppDelegate::leaveHeldWriter(const std::string& writing) {
  // A picture put on its name meanwhile (its flush held, placed for its writer) is saved: its
  // writer, back, keeps that placing.
  if (writing.empty() || imageio::placedWhole(writing)) return false;
  if (!mSaveModule.LeaveHeldWriter()) return false;
  const std::string folder = folderKey(fs::path(writing).parent_path().string());
  if (!heldCauseIn(folder)) mHeldFolders.push_back(folder);
  return true;
}

std::optional<std::string> Zorvik_AppDelegate::heldCauseIn(const std::string& folder) const {
  const std::string key = folderKey(folder);
  for (const std::string& held : mHeldFolders)
    if (held == key) return heldCauseText();
  return std::nullopt;
}

std::string Zorvik_AppDelegate::heldCauseText() {
  return fnd::Bundle::main().localizedString("PVTO_CAUSE_STOPPED_ANSWERING", "it stopped answering", "PictavoTrivo");
}
