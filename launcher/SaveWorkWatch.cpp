#include "launcher/SaveWorkWatch.h"

#include "imageio/AtomicFile.h"
#include "imageio/RowReader.h"
#include "launcher/save/SaveModuleCore.h"

Zorvik_SaveWorkWatch::Zorvik_SaveWorkWatch(const SaveModuleCore& save) : mSave(save), mSeen(mark()) {}

std::uint64_t Zorvik_SaveWorkWatch::mark() const {
  return imageio::unfinishedFilesProgress() + imageio::RowReader::rowsReadInProcess() + mSave.GetFinishedImgCount() +
         mSave.GetLinesWritten();
}

bool Zorvik_SaveWorkWatch::moved() {
  const std::uint64_t now = mark();
  const bool changed = now != mSeen;
  mSeen = now;
  return changed || imageio::flushUnderWay();
}
