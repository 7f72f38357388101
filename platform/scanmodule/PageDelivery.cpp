#include "scanmodule/PageDelivery.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "foundation/PrivateFolder.h"
#include "scanmodule/ErrorInformation.h"
#include "scanmodule/HandOver.h"
#include "scanmodule/PageFile.h"
#include "scanmodule/PageFileWriter.h"
#include "scanmodule/PageMemory.h"
#include "scanmodule/SaneDevice.h"
#include "scanmodule/ScanReports.h"
#include "scanmodule/TempFileCreate.h"

namespace velmor {

PageDelivery::Outcome PageDelivery::deliver(ImageStage& renderer, const DeviceModel& model, int page) {
  const int lostAt = model.connectionLostAtLine > 0 && model.connectionLostAtPage == page + 1 ? model.connectionLostAtLine : -1;
  std::string folder;
  {
    std::lock_guard lock(state_.mutex);
    folder = state_.temporaryPath;
  }
  switch (model.delivery) {
    case DeviceModel::Delivery::Line:
      return deliverLines(renderer, model, page, lostAt);
    case DeviceModel::Delivery::File:
      return deliverWhole(renderer, model, page, lostAt, folder, true);
    case DeviceModel::Delivery::Memory:
      return deliverWhole(renderer, model, page, lostAt, folder, false);
  }
  return Outcome::Failed;
}

PageDelivery::Outcome PageDelivery::deliverLines(ImageStage& renderer, const DeviceModel& model, int page, int lostAt) {
  {
    std::lock_guard lock(state_.mutex);
    state_.linesOver = false;
    state_.queueFull = false;
  }
  reporter_.post(report::kPageStartObject);
  const int rows = renderer.rows();
  const std::size_t rowBytes = renderer.rowBytes();
  const auto delay = std::chrono::duration<double>(model.lineDelay);
  int lastPercent = -1;
  int maxPercent;
  {
    std::lock_guard lock(state_.mutex);
    maxPercent = state_.maxLinePercent;
  }
  for (int row = 0; row < rows; ++row) {
    if (row == lostAt) {
      state_.wakeReader();
      reporter_.postError(errors::kConnectionLost, page + 1, row);
      return Outcome::Failed;
    }
    std::vector<std::uint8_t> buffer;
    {
      std::unique_lock lock(state_.mutex);
      // Once full, the queue takes rows again when a batch's room is free: smReadScan wakes
      // this thread then, not for every row it takes.
      const Outcome o = state_.waitFor(lock, [&] {
        return state_.rows.size() < kQueueDepth && (!state_.queueFull || state_.rows.size() <= kQueueDepth - kWakeBatch);
      });
      state_.queueFull = false;
      if (o != Outcome::Done) return o;
      if (!state_.spareRows.empty()) {
        buffer = std::move(state_.spareRows.back());
        state_.spareRows.pop_back();
      }
    }
    buffer.resize(rowBytes);
    if (!renderer.produceRow(row, buffer.data())) {
      if (renderer.cancelled()) return state_.stoppedOutcome();
      state_.wakeReader();
      {
        std::lock_guard lock(state_.mutex);
        if (state_.stopping) return Outcome::Stopping;
        if (state_.cancel) return Outcome::Cancelled;
      }
      // A device that stopped the page itself (its own cancel button) ends it as cancelled.
      const int error = renderer.deviceError();
      if (error == SaneDevice::kCancelled) return Outcome::Cancelled;
      if (renderer.spillError() != 0) {
        reporter_.postFolderError(renderer.failedSpillFolder(), renderer.spillError(), page + 1, row);
      } else {
        reporter_.postError(error > 0 ? error : errors::kNoMemory, page + 1, row);
      }
      return Outcome::Failed;
    }
    {
      std::unique_lock lock(state_.mutex);
      if (state_.stopping) return Outcome::Stopping;
      if (state_.cancel) return Outcome::Cancelled;
      state_.rows.push_back(std::move(buffer));
      ++state_.rowsProduced;
      state_.queueFull = state_.rows.size() >= kQueueDepth;
      // A reader waiting for rows is woken once a batch waits (each row when rows come slowly);
      // its waits are short, and the page's end, a failure and every report wake it too.
      if (model.lineDelay > 0 || state_.rows.size() >= kWakeBatch) state_.changed.notify_all();
      if (model.lineDelay > 0) {
        state_.changed.wait_for(lock, delay, [&] { return state_.stopping || state_.cancel; });
      }
    }
    const int percent = static_cast<int>(static_cast<long long>(row + 1) * maxPercent / rows);
    if (percent / 5 != lastPercent / 5) {
      lastPercent = percent;
      state_.wakeReader();  // the rows before the report are read before it
      reporter_.postPercent(percent);
    }
  }
  {
    std::lock_guard lock(state_.mutex);
    state_.linesOver = true;
    state_.changed.notify_all();
  }
  return Outcome::Done;
}

PageDelivery::Outcome PageDelivery::deliverWhole(ImageStage& renderer, const DeviceModel& model, int page, int lostAt,
                                                 const std::string& folder, bool toFile) {
  const int rows = renderer.rows();
  const std::size_t rowBytes = renderer.rowBytes();
  const std::size_t total = rowBytes * static_cast<std::size_t>(rows);
  int maxPercent;
  {
    std::lock_guard lock(state_.mutex);
    maxPercent = state_.maxPercent;
  }

  SparePageBlock::Block block;
  std::vector<std::uint8_t> row;
  // Made, written, renamed and handed over through the descriptors of its folder and of itself:
  // a folder renamed or replaced under the program meanwhile is never followed; one that stops
  // taking files sends the page on to the fallback.
  std::optional<PageFileWriter> out;
  if (toFile) {
    out.emplace(folder);
    if (!out->open()) {
      reporter_.postFolderError(out->failedFolder(), out->error(), page + 1, 0);
      return Outcome::Failed;
    }
    row.resize(rowBytes);
  } else {
    // The last page's block when the data source is done with it: no fresh memory to touch.
    block = spare_->take(total);
    if (!block.bytes) {
      reporter_.postError(errors::kNoMemory, page + 1, 0);
      return Outcome::Failed;
    }
  }
  auto abandon = [&] {
    out.reset();
    spare_->giveBack(std::move(block));
  };

  const auto delay = std::chrono::duration<double>(model.lineDelay);
  int lastPercent = -1;
  for (int r = 0; r < rows; ++r) {
    if (r == lostAt) {
      abandon();
      reporter_.postError(errors::kConnectionLost, page + 1, r);
      return Outcome::Failed;
    }
    std::uint8_t* dest = toFile ? row.data() : block.bytes.get() + rowBytes * static_cast<std::size_t>(r);
    const bool produced = renderer.produceRow(r, dest);
    if (!produced || (toFile && !out->append(dest, rowBytes))) {
      const std::string failedFolder = toFile ? out->failedFolder() : std::string();
      const int written = toFile ? out->error() : 0;
      abandon();
      if (renderer.cancelled()) return state_.stoppedOutcome();
      if (!produced && renderer.spillError() != 0) {
        reporter_.postFolderError(renderer.failedSpillFolder(), renderer.spillError(), page + 1, r);
      } else if (produced) {
        reporter_.postFolderError(failedFolder, written, page + 1, r);
      } else {
        reporter_.postError(errors::kNoMemory, page + 1, r);
      }
      return Outcome::Failed;
    }
    {
      std::unique_lock lock(state_.mutex);
      state_.rowsProduced = r + 1;
      if (model.lineDelay > 0) state_.changed.wait_for(lock, delay, [&] { return state_.stopping || state_.cancel; });
      if (state_.stopping || state_.cancel) {
        const Outcome o = state_.stopping ? Outcome::Stopping : Outcome::Cancelled;
        lock.unlock();
        abandon();
        return o;
      }
    }
    const int percent = static_cast<int>(static_cast<long long>(r + 1) * maxPercent / rows);
    if (percent / 5 != lastPercent / 5) {
      lastPercent = percent;
      reporter_.postPercent(percent);
    }
  }

  fnd::Dictionary info;
  if (toFile) {
    std::unique_ptr<PageFile> file = out->finish();
    if (!file) {
      reporter_.postFolderError(out->failedFolder(), out->error(), page + 1, rows);
      abandon();
      return Outcome::Failed;
    }
    out.reset();
    const std::string path = file->path();
    info.set("File", path);
    info.set("object", fnd::Value::object(std::make_shared<HandOver<PageFile>>(std::move(file))));
  } else {
    info.set("object", fnd::Value::object(
                           std::make_shared<HandOver<PageMemory>>(std::make_unique<PageMemory>(std::move(block), total, spare_))));
  }
  // Whatever the receivers did not take goes with this post.
  reporter_.post(report::kPageStartObject, std::move(info));
  return Outcome::Done;
}

const std::uint8_t* PageDelivery::readRow() {
  std::lock_guard lock(state_.mutex);
  if (state_.cancel || state_.rows.empty()) return nullptr;
  if (!current_.empty()) state_.spareRows.push_back(std::move(current_));
  current_ = std::move(state_.rows.front());
  state_.rows.pop_front();
  // The renderer, stopped by a full queue, waits for a batch's room (deliverLines); the queue
  // shrinks one row at a time, so it passes this size on its way down.
  if (state_.rows.size() == kQueueDepth - kWakeBatch) state_.changed.notify_all();
  return current_.data();
}

bool PageDelivery::waitRow(double seconds) {
  std::unique_lock lock(state_.mutex);
  state_.changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
    return !state_.rows.empty() || state_.cancel || state_.stopping || !state_.documentRunning || state_.linesOver;
  });
  return !state_.rows.empty() && !state_.cancel;
}

}  // namespace velmor
