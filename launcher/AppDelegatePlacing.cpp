// Pictures that did not take the name the save gave them: another program took it between the
// name's choice and the picture's placing, so the picture went to the next number (or, with no
// number left, was kept aside). The user hears where each went.
#include <cstdio>
#include <filesystem>
#include <utility>

#include "launcher/AppDelegate.h"
#include "launcher/LauncherMessage.h"

namespace {

constexpr const char* kPlacingTable = "PictavoTrivo";

}  // namespace

std::string Zorvik_AppDelegate::placingText(const imageio::Placing& placing) {
  const std::string wanted = std::filesystem::path(placing.wanted).filename().string();
  if (placing.keptAside)
    return MES_LauncherMessageText("PVTO_NOTICE_KEPT", kPlacingTable, {fnd::Value(wanted), fnd::Value(placing.placed)});
  const std::string placed = std::filesystem::path(placing.placed).filename().string();
  return MES_LauncherMessageText("PVTO_NOTICE_RENAMED", kPlacingTable, {fnd::Value(wanted), fnd::Value(placed)});
}

void Zorvik_AppDelegate::notePlacings() {
  for (imageio::Placing& placing : mPlacedFiles.take()) {
    if (placing.keptAside) {
      // Whole, but not under a name of the save's: not saved as asked.
      mLostASave = true;
    } else if (placing.wanted == m_SaveFilePath) {
      // The next picture is numbered after this one.
      m_SaveFilePath = placing.placed;
      mSaveFilePathBookmark = (std::filesystem::path(mSaveFilePathSecurityBookmark) /
                               std::filesystem::path(m_SaveFilePath).filename())
                                  .string();
    }
    if (mRequest) {
      // A request's run has no window to say it in: whoever started it reads it, one line.
      std::fprintf(stderr, "trivolan: %s\n", placingText(placing).c_str());
      std::fflush(stderr);
      continue;
    }
    mPlacingsToTell.push_back(std::move(placing));
  }
}

void Zorvik_AppDelegate::tellPlacings() {
  notePlacings();
  // Once the run is over (a box in the middle of it would let the data source's next steps in),
  // one message for each.
  for (imageio::Placing& placing : std::exchange(mPlacingsToTell, {})) {
    const std::string wanted = std::filesystem::path(placing.wanted).filename().string();
    const std::string where =
        placing.keptAside ? placing.placed : std::filesystem::path(placing.placed).filename().string();
    const char* key = placing.keptAside ? "PVTO_NOTICE_KEPT" : "PVTO_NOTICE_RENAMED";
    performLater(0, [this, key, wanted, where] {
      if (!isTerminating()) showLauncherMessage(key, kPlacingTable, {fnd::Value(wanted), fnd::Value(where)});
    });
  }
}

void Zorvik_AppDelegate::sayPlacingsAtTheEnd() {
  // Any thread: only what the save wrote down, which its own lock guards.
  for (const imageio::Placing& placing : mPlacedFiles.take())
    std::fprintf(stderr, "trivolan: %s\n", placingText(placing).c_str());
  std::fflush(stderr);
}
