#pragma once

// Step 5 of a scan: the hand-over of a page's rows to the data source.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scanmodule/DeviceModel.h"
#include "scanmodule/ImageStage.h"
#include "scanmodule/ScanReporter.h"
#include "scanmodule/ScanState.h"
#include "scanmodule/SparePageBlock.h"

namespace velmor {

// The hand-over, the last step of a scan: a page's rows, as the image stage (ImageStage.h) makes
// them, go to the data source as the device's transfer asks. In line mode they wait in a short
// queue that the data source reads from its own thread (readRow, waitRow); a whole page goes
// into a temporary file or one block of memory, handed over in the page's start report
// (HandOver.h). The device source's page loop (DeviceSource.h) calls deliver for each page.
class PageDelivery {
 public:
  using Outcome = ScanState::Outcome;

  PageDelivery(ScanState& state, const ScanReporter& reporter) : state_(state), reporter_(reporter) {}
  ~PageDelivery() { spare_->close(); }
  PageDelivery(const PageDelivery&) = delete;
  PageDelivery& operator=(const PageDelivery&) = delete;

  // Page `page` (from 0) of `stage` handed over the way the model delivers (a simulated
  // scanner's lost connection included).
  Outcome deliver(ImageStage& stage, const DeviceModel& model, int page);
  // The page's rows through the line queue, whatever the model's delivery; `lostAt` is the row
  // at which the connection is lost, or -1.
  Outcome deliverLines(ImageStage& stage, const DeviceModel& model, int page, int lostAt);

  // The data source's side of the line queue: the next row (valid until the next call) or null,
  // and the wait for one.
  const std::uint8_t* readRow();
  bool waitRow(double seconds);

  // Rows waiting in the line queue at most: the scanner's buffer, deep enough that rendering
  // goes on while the reader on the main thread is busy with a window for a moment.
  static constexpr std::size_t kQueueDepth = 64;
  // Rows handed over per wake-up of either side: the reader is woken once this many rows wait
  // (or the page ends, fails or a report follows), and a renderer stopped by a full queue once
  // this much room is free again, so that neither thread is woken for every single row.
  static constexpr std::size_t kWakeBatch = 16;

 private:
  Outcome deliverWhole(ImageStage& stage, const DeviceModel& model, int page, int lostAt, const std::string& folder,
                       bool toFile);

  ScanState& state_;
  const ScanReporter& reporter_;
  // Touched only by the caller of readRow.
  std::vector<std::uint8_t> current_;
  // The block of the last page handed over in memory, once the data source has freed it.
  std::shared_ptr<SparePageBlock> spare_ = std::make_shared<SparePageBlock>();
};

}  // namespace velmor
