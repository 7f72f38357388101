#include "scanmodule/PreviewKeeper.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

#include "foundation/KeptFolder.h"
#include "foundation/RunTempFolder.h"
#include "foundation/PropertyList.h"
#include "scanmodule/CropFrame.h"
#include "scanmodule/DocumentFinder.h"
#include "scanmodule/ScanReports.h"

namespace velmor {

namespace {

constexpr int kPreviewBlockRows = 64;

}  // namespace

std::shared_ptr<const PreviewKeeper::Preview> PreviewKeeper::kept() const {
  std::lock_guard lock(mutex_);
  return preview_;
}

std::vector<std::uint8_t> PreviewKeeper::takeSpare() {
  std::lock_guard lock(mutex_);
  std::vector<std::uint8_t> spare = std::move(spareRgb_);
  spareRgb_.clear();
  return spare;
}

void PreviewKeeper::keep(Preview preview) {
  std::shared_ptr<const Preview> replaced;
  {
    std::lock_guard lock(mutex_);
    // Made as a changeable object and handed out as a constant one, so that once nothing else
    // holds it its pixels may be taken for the next preview.
    replaced = std::exchange(preview_, std::shared_ptr<const Preview>(std::make_shared<Preview>(std::move(preview))));
    if (replaced.use_count() == 1 && !replaced->rgb.empty())
      spareRgb_ = std::move(const_cast<Preview&>(*replaced).rgb);
  }
}

bool PreviewKeeper::send(const Preview& preview) {
  if (!sendBlocks(preview, {})) return false;
  reporter_.post(report::kDrawPreviewArea);
  return true;
}

bool PreviewKeeper::sendAsRead(const Preview& preview, const std::function<void(int, int)>& fill) {
  drawOwed_ = sendBlocks(preview, fill);
  return drawOwed_;
}

void PreviewKeeper::drawOwed() {
  if (std::exchange(drawOwed_, false)) reporter_.post(report::kDrawPreviewArea);
}

bool PreviewKeeper::sendBlocks(const Preview& preview, const std::function<void(int, int)>& fill) {
  reporter_.post(report::kSetPreviewMakeSize, fnd::Dictionary{{"PreviewWidth", preview.width}, {"PreviewHeight", preview.height}});
  const std::size_t rowBytes = static_cast<std::size_t>(preview.width) * 3;
  for (int r = 0; r < preview.height; r += kPreviewBlockRows) {
    const int n = std::min(kPreviewBlockRows, preview.height - r);
    if (fill) fill(r, n);
    const auto first = preview.rgb.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(r));
    const std::size_t size = rowBytes * static_cast<std::size_t>(n);
    // The bytes travel as a typed value, so a receiver can check what it got.
    reporter_.post(report::kSetPreviewData, fnd::Dictionary{{"PreviewSendSize", static_cast<long long>(size)},
                                                            {"PreviewSendData", fnd::Data(first, first + static_cast<std::ptrdiff_t>(size))}});
    reporter_.postPercent((r + n) * 100 / preview.height);
    std::lock_guard lock(state_.mutex);
    if (state_.stopping || (state_.cancel && std::this_thread::get_id() == state_.worker)) return false;
  }
  return true;
}

void PreviewKeeper::backup(const fnd::Notification& note) {
  const std::shared_ptr<const Preview> kept = this->kept();
  const Preview& preview = *kept;
  const fnd::Dictionary* info = note.info();
  const std::string folder = info ? info->string("BackupPath") : std::string();
  if (preview.rgb.empty() || folder.empty()) {
    ScanReporter::answerResult(note, 1);
    return;
  }
  fnd::Array documents;
  for (const auto& d : preview.documents) documents.emplace_back(fnd::Array{d[0], d[1], d[2], d[3]});
  const fnd::Value file(fnd::Dictionary{{"Width", preview.width},
                                        {"Height", preview.height},
                                        {"Documents", documents},
                                        {"RGB", fnd::Data(preview.rgb.begin(), preview.rgb.end())}});
  // Kept in a folder of the user's alone inside the temporary folder (made when it went missing,
  // as before), through the folders as they were checked; in the user's cache folder when the
  // temporary folder is one in which another account can rename entries, or the name there is
  // taken. The user interface reads where it went, and says so.
  const std::optional<std::string> bytes = fnd::PropertyList::write(file);
  const bool written = bytes && fnd::KeptFolder::write(folder, kBackupFileName, *bytes).written;
  ScanReporter::answerResult(note, written ? 0 : 1);
}

void PreviewKeeper::resume(const fnd::Notification& note) {
  const fnd::Dictionary* info = note.info();
  const std::string folder = info ? info->string("ResumePath") : std::string();
  // Wherever it was last kept: the newest of the run's folder's, its one fallback's (where an
  // earlier run kept it while the folder could not take files) and the cache folder's.
  const std::optional<std::string> bytes =
      folder.empty() ? std::nullopt
                     : fnd::KeptFolder::read({folder, fnd::RunTempFolder::fallbackFor(folder)}, kBackupFileName,
                                             fnd::PropertyList::kMaxFileBytes);
  const auto read = bytes ? fnd::PropertyList::read(*bytes) : fnd::PropertyList::Result{};
  Preview preview;
  if (read.ok() && read.value->isDictionary()) {
    const fnd::Dictionary& d = read.value->toDictionary();
    preview.width = d.intValue("Width");
    preview.height = d.intValue("Height");
    const fnd::Data& rgb = d.data("RGB");
    for (const fnd::Value& doc : d.array("Documents")) {
      const fnd::Array& a = doc.toArray();
      if (a.size() == 4) preview.documents.push_back({a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()});
    }
    const std::size_t expected = static_cast<std::size_t>(std::max(0, preview.width)) * 3 *
                                 static_cast<std::size_t>(std::max(0, preview.height));
    if (preview.width > 0 && preview.height > 0 && rgb.size() == expected) preview.rgb.assign(rgb.begin(), rgb.end());
  }
  // No preview to resume. Nothing where the module looks (gone since, or never kept there) is
  // told apart from a file there that cannot be read: only the second says the state saved with
  // it is not what the module backed up.
  if (preview.rgb.empty()) {
    ScanReporter::answerResult(note, bytes ? report::kResumeUnreadable : report::kResumeNothingKept);
    return;
  }
  send(preview);
  keep(std::move(preview));
  ScanReporter::answerResult(note, report::kResumed);
}

void PreviewKeeper::autoCrop(const fnd::Dictionary& request) {
  const fnd::Array& points = request.array("points");
  // The answer goes into the poster's own dictionary under "autoCropPDic".
  std::shared_ptr<fnd::Dictionary> answer = request.get("autoCropPDic").toObject<fnd::Dictionary>();
  if (!answer || points.size() != 4) return;
  Preview preview;
  {
    std::lock_guard lock(mutex_);
    preview.width = preview_->width;
    preview.height = preview_->height;
    preview.documents = preview_->documents;
  }
  const fnd::Dictionary& p0 = points[0].toDictionary();
  const fnd::Dictionary& p2 = points[2].toDictionary();
  const int fx0 = p0.intValue("X"), fy0 = p0.intValue("Y"), fx1 = p2.intValue("X"), fy1 = p2.intValue("Y");
  auto pt = [](int x, int y) { return fnd::Value(fnd::Dictionary{{"X", x}, {"Y", y}}); };
  // The document under most of the frame. Only what lies under the frame counts: with nothing
  // there the answer is an area of no size at the frame's corner, the user interface's
  // "nothing found", never a document elsewhere on the platen.
  const std::array<int, 4>* best = nullptr;
  long long bestArea = 0;
  for (const auto& d : preview.documents) {
    const long long ow = std::min(fx1, d[0] + d[2]) - std::max(fx0, d[0]);
    const long long oh = std::min(fy1, d[1] + d[3]) - std::max(fy0, d[1]);
    if (ow > 0 && oh > 0 && ow * oh > bestArea) {
      bestArea = ow * oh;
      best = &d;
    }
  }
  if (!best) {
    answer->set("newPoints", fnd::Array{pt(fx0, fy0), pt(fx0, fy0), pt(fx0, fy0), pt(fx0, fy0)});
    return;
  }
  const int x0 = std::clamp((*best)[0], 0, preview.width - 1), y0 = std::clamp((*best)[1], 0, preview.height - 1);
  const int x1 = std::min((*best)[0] + (*best)[2], preview.width - 1);
  const int y1 = std::min((*best)[1] + (*best)[3], preview.height - 1);
  answer->set("newPoints", fnd::Array{pt(x0, y0), pt(x1, y0), pt(x1, y1), pt(x0, y1)});
}

void PreviewKeeper::end(Preview preview, bool cancelled, bool failed, bool film, int inputSource) {
  // The documents, or the film's frames, as the preview's pixels show them.
  const bool read = !cancelled && !failed;
  std::vector<DocumentFinder::Found> found;
  if (read) found = DocumentFinder::find(preview.rgb.data(), preview.width, preview.height, CropFrame::kPreviewResolution);
  if (!film)
    for (const DocumentFinder::Found& f : found) preview.documents.push_back({f.x, f.y, f.width, f.height});
  if (read) keep(std::move(preview));
  drawOwed();
  bool stopping;
  {
    // Over before its end is reported, so a scan asked for on the report is taken.
    std::lock_guard lock(state_.mutex);
    stopping = state_.stopping;
    state_.documentRunning = false;
    state_.changed.notify_all();
  }
  if (stopping) return;
  // The documents on the platen, or the frames of the film, as crop descriptions: corners
  // top left, top right, bottom right, bottom left, in preview pixels (the resolution the
  // scanner finds documents at) with the origin at the top left; the right and bottom
  // edges are the last pixels inside. On the platen the list starts with the area the
  // automatic crop found, the one rectangle enclosing every document: the user interface
  // takes that first entry as its automatic crop and the entries after it as the documents.
  // Film frames are listed alone.
  fnd::Array crops;
  auto pt = [](long long px, long long py) { return fnd::Value(fnd::Dictionary{{"X", px}, {"Y", py}}); };
  auto box = [&](int x, int y, int width, int height) {
    const long long x0 = x, y0 = y, x1 = x + width - 1, y1 = y + height - 1;
    return fnd::Value(fnd::Dictionary{{"points", fnd::Array{pt(x0, y0), pt(x1, y0), pt(x1, y1), pt(x0, y1)}},
                                      {"min", pt(x0, y0)},
                                      {"max", pt(x1, y1)}});
  };
  // A turned document's corners, each as the last pixel inside on its side of the middle.
  auto turned = [&](const DocumentFinder::Found& f) {
    const double cx = f.x + f.width / 2.0, cy = f.y + f.height / 2.0;
    fnd::Array points;
    for (const auto& c : f.corners)
      points.push_back(pt(std::lround(c[0]) - (c[0] > cx ? 1 : 0), std::lround(c[1]) - (c[1] > cy ? 1 : 0)));
    return fnd::Value(fnd::Dictionary{
        {"points", points}, {"min", pt(f.x, f.y)}, {"max", pt(f.x + f.width - 1, f.y + f.height - 1)}});
  };
  if (!film && !found.empty()) {
    int x0 = found.front().x, y0 = found.front().y, x1 = x0 + found.front().width, y1 = y0 + found.front().height;
    for (const auto& f : found) {
      x0 = std::min(x0, f.x), y0 = std::min(y0, f.y);
      x1 = std::max(x1, f.x + f.width), y1 = std::max(y1, f.y + f.height);
    }
    crops.push_back(box(x0, y0, x1 - x0, y1 - y0));
  }
  for (const auto& f : found) crops.push_back(std::abs(f.angle) < 0.25 ? box(f.x, f.y, f.width, f.height) : turned(f));
  fnd::Dictionary end{{"PreviewFilmSize", 0},
                      {"PreviewFilmPosiNega", film ? inputSource : 3},
                      {"PreviewCancelFlag", cancelled ? 1 : 0},
                      {"PreviewErrorFlag", failed ? 1 : 0},
                      {"MC2DuplicateAuto", 0}};
  if (read) end.set("AutoMultiRect", crops);
  reporter_.post(report::kCloseProgressWindow);
  reporter_.post(report::kEndPreview, std::move(end));
}

}  // namespace velmor
