// The rows of a page of SANE's test backend, read straight from the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "TestEnvironment.h"
#include "scanmodule/SaneDevice.h"
#include "scanmodule/SaneRows.h"
#include "scanmodule/ScanRequest.h"

namespace sane_rows {

using velmor::SaneDevice;
using velmor::SaneRows;

// The rows of one colour page of about 1200 x 1200 pixels at 300 dpi (4.3 MB, many pieces), read with
// `readAheads` looks ahead before the first row is asked for.
std::vector<std::vector<std::uint8_t>> scan(SaneDevice& device, int readAheads, std::vector<std::size_t>& sizes) {
  velmor::RenderSpec area;
  area.resolution = 300;
  area.width = area.height = 1200;
  device.configure(area, velmor::Source::Platen);
  EXPECT_EQ(0, device.start());
  SaneRows rows(device, area.resolution);
  EXPECT_EQ(0, rows.prepare());
  for (int i = 0; i < readAheads && rows.readAhead(); ++i) sizes.push_back(device.readBuffer().size());
  std::vector<std::vector<std::uint8_t>> out;
  for (int r = 0; r < rows.renderSpec().height; ++r) {
    std::vector<std::uint8_t> row(rows.rowBytes());
    if (!rows.readRow(r, row.data())) break;
    out.push_back(std::move(row));
  }
  device.finish();
  return out;
}

}  // namespace sane_rows

using sane_rows::scan;
using velmor::SaneDevice;
using velmor::SaneRows;

// Reading ahead while the data source gets ready must not hold up its start request: each look
// clears at most one piece of fresh buffer (not the whole read-ahead room at the first look),
// and the rows read after it are the same as without reading ahead.
TEST(SaneRowsTest, EachLookAheadGrowsTheBufferByOnePieceAtMostAndTheRowsStayTheSame) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the SANE test backend loses blocks of its own (see SaneControllerTest)";
#endif
  testenv::SaneTestBackend sane("test-picture \"Color pattern\"\n");
  int error = 0;
  std::unique_ptr<SaneDevice> device = SaneDevice::open("test:0", error);
  ASSERT_TRUE(device) << "error " << error;

  std::vector<std::size_t> unused;
  const auto plain = scan(*device, 0, unused);
  ASSERT_GE(plain.size(), 1200u);  // the device rounds the area to whole millimetres

  std::vector<std::size_t> sizes;
  const auto ahead = scan(*device, 8, sizes);
  ASSERT_EQ(sizes.size(), 8u);
  std::size_t before = 0;
  for (const std::size_t size : sizes) {
    EXPECT_LE(size, before + SaneRows::kPieceBytes);
    before = std::max(before, size);
  }
  EXPECT_LT(sizes.back(), SaneRows::kReadAheadBytes);
  EXPECT_EQ(ahead, plain);
}
