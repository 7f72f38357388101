#include "scanmodule/SceneSource.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "scanmodule/ColourMatch.h"
#include "scanmodule/CropFrame.h"
#include "scanmodule/DocumentRun.h"
#include "scanmodule/ErrorInformation.h"
#include "scanmodule/HSLFilter.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/ImageStage.h"
#include "scanmodule/PreviewKeeper.h"
#include "scanmodule/ScanReporter.h"
#include "scanmodule/ScanReports.h"
#include "scanmodule/Scene.h"

namespace velmor {

namespace {

Scene sceneFor(const ScanRequest& request, const DeviceModel& model, int page) {
  switch (request.source) {
    case Source::Feeder:
      // Two-sided: each sheet's front, then its back.
      if (request.twoSided)
        return page % 2 == 0 ? Scene::feederPage(model.feederWidth, model.feederHeight, page / 2)
                             : Scene::feederBack(model.feederWidth, model.feederHeight, page / 2);
      return Scene::feederPage(model.feederWidth, model.feederHeight, page);
    case Source::Film:
      return Scene::filmStrip(model.filmFrames, Scene::layoutNamed(model.scene) == Scene::Layout::Defects);
    case Source::Platen:
      break;
  }
  return Scene::platen(model.platenWidth, model.platenHeight, Scene::layoutNamed(model.scene));
}

}  // namespace

void SceneSource::scanPages(const ScanRequest& request, const DeviceModel& model, DocumentRun& run, int& status,
                            bool& stopped) {
  const int pages = request.source == Source::Feeder ? model.feederPages * (request.twoSided ? 2 : 1)
                                                     : static_cast<int>(request.areas.size());
  auto fail = [&](int error, int page, int line) {
    run.reporter().postError(error, page, line);
    status = report::kStatusError;
  };

  if (model.coverOpen) {
    fail(errors::kCoverOpen, 1, 0);
  } else if (request.twoSided && !model.feederTwoSided) {
    // Never one side quietly where both were asked for.
    fail(errors::kNoTwoSidedFeeder, 1, 0);
  } else if (request.source == Source::Feeder && (model.noPaper || pages == 0)) {
    fail(errors::kPaperOut, 1, 0);
  } else if (request.source == Source::Feeder && model.jamAtPage == 1) {
    fail(errors::kPaperJam, 1, 0);
  }

  for (int page = 0; status == report::kStatusDone && page < pages; ++page) {
    const ScanRequest::Area& area = request.areas[request.source == Source::Feeder ? 0 : static_cast<std::size_t>(page)];
    const Scene scene = sceneFor(request, model, page);
    // A saved file takes the user's tone without the monitor's gamma.
    ImageStage renderer(scene, area, run.toneFor(area),
                        ImageStage::Orientation{area.rotation, area.mirror}, area.scale,
                        HSLFilter::open({area.cyanRed, area.magentaGreen, area.yellowBlue, area.saturation}),
                        ColourMatch::open(request.sourceProfile, request.targetProfile, area.bitsPerSample),
                        area.mask, area.corrections);
    renderer.setSpillFolder(request.spillFolder);
    if (model.turnMemory) renderer.setTurnBudget(*model.turnMemory);
    // A turn sets the whole page aside before its first row: a cancel stops that too.
    ScanState& state = run.state();
    state.rowsParked = 0;
    renderer.setCancelCheck([&state] {
      ++state.rowsParked;
      std::lock_guard lock(state.mutex);
      return state.cancel || state.stopping;
    });

    // A device may report its first page as a placeholder first; the data source treats it
    // like an image report.
    run.reportImage(renderer, request, page, pages, page == 0 && model.imageInfoDummy);
    run.postProgressDetails(model, page, pages);

    ScanState::Outcome outcome = run.waitForStart(page);
    if (outcome == ScanState::Outcome::Done) outcome = run.delivery().deliver(renderer, model, page);
    if (DocumentRun::endsDocument(outcome, status, stopped)) break;

    const int remaining = pages - page - 1;
    // The next page cannot be read: the feeder jams on it, or the cover was opened (a film
    // frame's, a feeder sheet's) before it.
    const auto jam = [&]() -> std::optional<int> {
      if (request.source == Source::Feeder && model.jamAtPage == page + 2) {
        fail(errors::kPaperJam, page + 2, 0);
      } else if (model.coverOpenAtPage == page + 2) {
        fail(errors::kCoverOpen, page + 2, 0);
      } else {
        return std::nullopt;
      }
      return report::kPendingError;
    };
    if (!run.endPage(page, remaining, jam, status, stopped)) break;
  }
}

void SceneSource::preview(const DeviceModel& model, int inputSource, PreviewKeeper& previews,
                          const ScanReporter& reporter) {
  const bool film = inputSource >= 3 && inputSource <= 7;
  const Scene scene = film ? Scene::filmStrip(model.filmFrames, Scene::layoutNamed(model.scene) == Scene::Layout::Defects)
                           : Scene::platen(model.platenWidth, model.platenHeight, Scene::layoutNamed(model.scene));
  RenderSpec renderSpec;
  renderSpec.resolution = CropFrame::kPreviewResolution;
  renderSpec.width = static_cast<int>(scene.width() * renderSpec.resolution);
  renderSpec.height = static_cast<int>(scene.height() * renderSpec.resolution);
  const ImageRenderer renderer(scene, renderSpec);

  reporter.post(report::kCreateProgressWindow);
  reporter.post(report::kShowProgressWindow);
  if (model.coverOpen) {
    // Nothing is read: the error is reported, and nothing of the preview is kept.
    reporter.postError(errors::kCoverOpen, 1, 0);
    previews.end(PreviewKeeper::Preview{}, false, true, film, inputSource);
    return;
  }
  PreviewKeeper::Preview preview;
  preview.width = renderSpec.width;
  preview.height = renderSpec.height;
  const std::size_t rowBytes = renderer.rowBytes();
  preview.rgb = previews.takeSpare();
  preview.rgb.resize(rowBytes * static_cast<std::size_t>(renderSpec.height));
  // A preview is a first page: a connection lost in it leaves the rows after the loss white, and
  // the error is reported once the blocks are sent (as a device's failed read is).
  const int lostAt = model.connectionLostAtLine > 0 && model.connectionLostAtPage == 1 ? model.connectionLostAtLine : -1;
  // Read block by block as it is sent, the way a scanner's preview arrives: the user interface
  // takes each block while the next is read, rather than all of them after the whole platen.
  std::uint8_t* const rows = preview.rgb.data();
  const auto readRows = [&](int first, int count) {
    for (int r = first; r < first + count; ++r) {
      std::uint8_t* row = rows + rowBytes * static_cast<std::size_t>(r);
      if (lostAt >= 0 && r >= lostAt) {
        std::fill(row, row + rowBytes, std::uint8_t{255});
      } else {
        renderer.renderRow(r, row);
      }
    }
  };
  const bool cancelled = !previews.sendAsRead(preview, readRows);
  const bool failed = lostAt >= 0 && lostAt < renderSpec.height;
  if (failed && !cancelled) {
    previews.drawOwed();
    reporter.postError(errors::kConnectionLost, 1, lostAt);
  }
  previews.end(std::move(preview), cancelled, failed && !cancelled, film, inputSource);
}


}  // namespace velmor
