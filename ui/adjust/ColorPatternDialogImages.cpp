// The colour-pattern dialog's pictures: the cell table, the base picture of the focus crop, its
// reduction to at most 100 pixels a side and the nineteen colour-balanced copies, by the
// plug-ins or by the scan module.
#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/NotificationCenter.h"
#include "ui/adjust/ColorPatternDialog.h"
#include "ui/base/PostNotification.h"
#include "ui/model/CropInfo.h"
#include "ui/model/ImagePlugIn.h"
#include "ui/model/ThumbnailInfo.h"

namespace {

// What an outward request's answer slot holds until somebody answers it.
constexpr int kColorPatternNoAnswer = -1;

// Looks at the three colour offsets alone. The answer decides both which base picture is read and
// whether a cell needs an "ExecuteHSL" request at all.
bool isNeutralColorPatternBalance(const ColorBalanceValues& b) { return b.cyanRed == 0 && b.magentaGreen == 0 && b.yellowBlue == 0; }

// The plug-in description under `key` of the "PluginInfo" entry, or null.
const fnd::Dictionary* colorPatternPluginEntry(const std::optional<fnd::Dictionary>& info, const char* key) {
  // A missing description, a missing key and an entry that is not a dictionary all give null. The
  // pointer leads into `info`, so it must not outlive that dictionary.
  if (!info) return nullptr;
  const fnd::Value* v = info->find(key);
  return v && v->isDictionary() ? &v->toDictionary() : nullptr;
}

}  // namespace

// The hexagon of offsets, step 5, R + G + B = 0, with the cells' places in the left view.
const std::array<Quirel_ColorPatternDialog::CellTableRow, Quirel_ColorPatternDialog::kCellCount>&
Quirel_ColorPatternDialog::cellTable() {
  // A row's position is its cell index, and `next` holds such indices, so rows cannot be reordered
  // without renumbering. Each enabled step lands on the row whose offsets equal this row's plus
  // buttonMove(): row 4 (-10, 5, 5) with R (10, -5, -5) gives (0, 0, 0), row 9. A disabled button
  // carries the row's own index, so following it would stay put.
  static const std::array<CellTableRow, kCellCount> table{{
      //  x    y     R    G    B    enabled R G B C M Y        next R G B C M Y
      {10, 120, -20, 10, 10, {1, 0, 0, 0, 1, 1}, {4, 0, 0, 0, 3, 1}},
      {10, 235, -15, 15, 0, {1, 0, 1, 0, 1, 1}, {5, 1, 0, 1, 4, 2}},
      {10, 350, -10, 20, -10, {1, 0, 1, 0, 1, 0}, {6, 2, 1, 2, 5, 2}},
      {125, 60, -15, 0, 15, {1, 1, 0, 0, 1, 1}, {8, 0, 3, 3, 7, 4}},
      {125, 175, -10, 5, 5, {1, 1, 1, 1, 1, 1}, {9, 1, 3, 0, 8, 5}},
      {125, 290, -5, 10, -5, {1, 1, 1, 1, 1, 1}, {10, 2, 4, 1, 9, 6}},
      {125, 405, 0, 15, -15, {1, 0, 1, 1, 1, 0}, {11, 6, 5, 2, 10, 6}},
      {240, 5, -10, -10, 20, {1, 1, 0, 0, 0, 1}, {12, 3, 7, 7, 7, 8}},
      {240, 120, -5, -5, 10, {1, 1, 1, 1, 1, 1}, {13, 4, 7, 3, 12, 9}},
      {240, 235, 0, 0, 0, {1, 1, 1, 1, 1, 1}, {14, 5, 8, 4, 13, 10}},
      {240, 350, 5, 5, -10, {1, 1, 1, 1, 1, 1}, {15, 6, 9, 5, 14, 11}},
      {240, 465, 10, 10, -20, {0, 0, 1, 1, 1, 0}, {11, 11, 10, 6, 15, 11}},
      {355, 60, 0, -15, 15, {1, 1, 0, 1, 0, 1}, {16, 8, 12, 7, 12, 13}},
      {355, 175, 5, -10, 5, {1, 1, 1, 1, 1, 1}, {17, 9, 12, 8, 16, 14}},
      {355, 290, 10, -5, -5, {1, 1, 1, 1, 1, 1}, {18, 10, 13, 9, 17, 15}},
      {355, 405, 15, 0, -15, {0, 1, 1, 1, 1, 0}, {15, 11, 14, 10, 18, 15}},
      {470, 120, 10, -20, 10, {0, 1, 0, 1, 0, 1}, {16, 13, 16, 12, 16, 17}},
      {470, 235, 15, -15, 0, {0, 1, 1, 1, 0, 1}, {17, 14, 16, 13, 17, 18}},
      {470, 350, 20, -10, -10, {0, 1, 1, 1, 0, 0}, {18, 15, 17, 14, 18, 18}},
  }};
  return table;
}

// Each move sums to zero, which keeps R + G + B = 0 from cell to cell. C, M and Y are the exact
// opposites of R, G and B, so such a pair of steps cancels out. A change here has to be matched in
// the `next` columns of the cell table.
std::array<int, 3> Quirel_ColorPatternDialog::buttonMove(ColorButton button) {
  switch (button) {
    case kButtonR: return {10, -5, -5};
    case kButtonG: return {-5, 10, -5};
    case kButtonB: return {-5, -5, 10};
    case kButtonC: return {-10, 5, 5};
    case kButtonM: return {5, -10, 5};
    case kButtonY: return {5, 5, -10};
    default: return {0, 0, 0};
  }
}

// The division truncates: 300 x 200 becomes 100 x 66. A small picture is scaled up, 50 x 40 to 100
// x 80, so callers that only want to shrink must compare the sizes first. A zero or negative side
// gives 0 x 0.
void Quirel_ColorPatternDialog::reducedSize(int width, int height, int* targetWidth, int* targetHeight) {
  int tw = 0, th = 0;
  if (width > 0 && height > 0) {
    // The wider type keeps the product with kMaxCellSide from overflowing an int for very large
    // sides.
    const long long w = width, h = height;
    if (w < h) {
      tw = static_cast<int>(w * kMaxCellSide / h);
      th = kMaxCellSide;
    } else {
      tw = kMaxCellSide;
      th = static_cast<int>(h * kMaxCellSide / w);
    }
    // A very long, thin crop keeps a side of one pixel rather than none.
    tw = std::max(tw, 1);
    th = std::max(th, 1);
  }
  if (targetWidth) *targetWidth = tw;
  if (targetHeight) *targetHeight = th;
}

int Quirel_ColorPatternDialog::cellRotation() const {
  const int r = mFocusCrop ? mFocusCrop->getRotation() : 0;
  // The crop counts quarter turns, so 2 becomes 180 degrees. A value outside 0 to 3 is treated as
  // unrotated.
  return r >= 0 && r <= 3 ? r * 90 : 0;
}

bool Quirel_ColorPatternDialog::cellMirror() const { return mFocusCrop && mFocusCrop->getMirror(); }

// --- base picture ------------------------------------------------------------------------------

std::vector<std::uint8_t> Quirel_ColorPatternDialog::getBaseImageBuffer(int* width, int* height) {
  *width = 0;
  *height = 0;
  // The sizes are already zero here, so an empty buffer always goes with 0 x 0.
  if (!mFocusCrop) return {};
  mCropCorRect = mFocusCrop->getcropCorRect();
  const std::uint8_t* source = nullptr;
  SRectDouble rect = mCropCorRect;
  // With a neutral base balance the crop's corrected data can be used directly. Otherwise a
  // picture with the adjustment has to be prepared first, through the notification below.
  if (!isNeutralColorPatternBalance(mBaseColorBalance)) {
    auto info = fnd::makeShared();
    info->set("Mode", 0);
    info->set("ThumbnailMode", mThumbnailMode);
    info->set("PlatenThumbnailMode", mScanMode == 1);
    if (mThumbnailMode && mFocusThumbnail) {
      info->set("ImageSetTarget", fnd::Value::object(mFocusThumbnail));
    } else {
      info->set("ImageSetTarget", fnd::Value::object(mFocusCrop));
    }
    // The data is fetched on the very next line, so whoever handles this has to finish the picture
    // before post() returns.
    fnd::NotificationCenter::defaultCenter().post(kHSLPrepareNotification, this, info);
    source = mFocusCrop->getCropHSLData();
    // The trial picture is made for the rectangle the model holds now.
    rect = mFocusCrop->getcropCorRect();
  } else {
    source = mFocusCrop->getcropCorData();
  }
  // The range is tested before the cast because converting a double that does not fit an int is
  // undefined. A NaN fails the comparison and gives 0, and a fraction is cut off.
  const int w = rect.size.width > 0 && rect.size.width < 1e6 ? static_cast<int>(rect.size.width) : 0;
  const int h = rect.size.height > 0 && rect.size.height < 1e6 ? static_cast<int>(rect.size.height) : 0;
  std::vector<std::uint8_t> buffer;
  if (source && w > 0 && h > 0) {
    try {
      // Rows are packed at 3 bytes per pixel without padding, so 200 x 100 copies 60000 bytes. The
      // source must hold at least that many for the rectangle chosen above. The sizes are set only
      // once the copy has succeeded.
      buffer.assign(source, source + std::size_t(w) * std::size_t(h) * 3);
      *width = w;
      *height = h;
    } catch (const std::bad_alloc&) {
      buffer.clear();
    }
  }
  // This has to follow the copy, since `source` may point at the very data being released.
  mFocusCrop->releaseCropHSLData();
  return buffer;
}

// --- reduction ---------------------------------------------------------------------------------

bool Quirel_ColorPatternDialog::resizeBaseImageBuffer(std::vector<std::uint8_t>& buffer, int* width, int* height) {
  // On failure `buffer`, `*width` and `*height` are left untouched and still agree with each
  // other, so the caller can carry on with the unreduced picture.
  int tw = 0, th = 0;
  reducedSize(*width, *height, &tw, &th);
  const fnd::Dictionary* zoom = colorPatternPluginEntry(mPluginInfo, "ZOOM");
  UIM_PLUGIN* raw = nullptr;
  const int loaded = UIM_getPlugin(zoom, &raw);
  UIM_PluginPtr plugin(raw);
  if (loaded != 0 || !plugin) return false;
  UIM_RESIZE_STATE* state = nullptr;
  if (UIM_resize_Initialize(&state, plugin.get(), tw, th, *width, *height, 3, 8) != 0 || !state) {
    // Terminate is also called after a failed Initialize, in case a state was handed out along
    // with the error.
    UIM_resize_Terminate(&state);
    return false;
  }
  const std::size_t srcRow = std::size_t(*width) * 3;
  const std::size_t dstRow = std::size_t(tw) * 3;
  std::vector<std::uint8_t> target(dstRow * std::size_t(th), 0);
  // One spare line: the plug-in may hand out more lines than asked for; only the target's own
  // lines are kept, so nothing lands past the buffer.
  std::vector<std::uint8_t> spare(dstRow, 0);
  int lines = 0;
  bool failed = false;
  // Each source line is fed in, then every finished target line is drained. When shrinking 400
  // lines to 100, many inputs yield nothing and the inner loop ends at once. Feeding stops as soon
  // as the target is full, even if source lines remain.
  for (int y = 0; y < *height && lines < th && !failed; ++y) {
    if (UIM_resize_Set_line(state, buffer.data() + srcRow * std::size_t(y)) != 0) failed = true;
    while (lines < th && UIM_resize_Get_line(state, spare.data()) == 1) {
      std::memcpy(target.data() + dstRow * std::size_t(lines), spare.data(), dstRow);
      ++lines;
    }
  }
  // Released before the result is judged, so the failing and the successful return share this one
  // call.
  UIM_resize_Terminate(&state);
  // Fewer lines than the target holds: the picture was not made, keep the unreduced one.
  if (failed || lines < th) return false;
  // Buffer and sizes change together, and only here, after the last check that can fail.
  buffer.swap(target);
  *width = tw;
  *height = th;
  return true;
}

int Quirel_ColorPatternDialog::postRequest(const char* name, fnd::Dictionary userInfo) {
  auto info = fnd::makeShared(std::move(userInfo));
  // The slot is shared with whoever answers and is read right after the post, so an answer only
  // counts if it is written before the post returns. Callers take 0 as success, which the preset
  // -1 can never be mistaken for.
  std::shared_ptr<int> result = Quirel_PostNotification::addResultSlot(*info);
  *result = kColorPatternNoAnswer;
  Quirel_PostNotification().postExternalNotificationName(name, requestSender(), info);
  return *result;
}

// Keeps the same contract as the plug-in version: on false, the buffer and both sizes are as they
// were.
bool Quirel_ColorPatternDialog::resizeBaseImageCallSM_Buffer(std::vector<std::uint8_t>& buffer, int* width, int* height) {
  int tw = 0, th = 0;
  reducedSize(*width, *height, &tw, &th);
  std::vector<std::uint8_t> target;
  try {
    // Zeroed, so a half-answered request never shows what the memory held before.
    target.assign(std::size_t(tw) * std::size_t(th) * 3, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The request carries raw pointers to `buffer` and to the local `target`, so a handler must not
  // keep them after it returns. It has to write exactly dstWidth x dstHeight x 3 bytes at most.
  const int answer = postRequest(kResizeRequest, fnd::Dictionary{{"srcWidth", *width},
                                                                 {"srcHeight", *height},
                                                                 {"srcBitmap", fnd::Value::pointer(buffer.data())},
                                                                 {"dstWidth", tw},
                                                                 {"dstHeight", th},
                                                                 {"dstBitmap", fnd::Value::pointer(target.data())}});
  // Nobody answered, or the module could not do it: the unreduced copy stays.
  if (answer != 0) return false;
  buffer.swap(target);
  *width = tw;
  *height = th;
  return true;
}

// --- the nineteen copies -----------------------------------------------------------------------

void Quirel_ColorPatternDialog::makeThumbnailImages() {
  // Cleared first so that the early return below reports 0 x 0 and not the size of an earlier run.
  mReducedWidth = 0;
  mReducedHeight = 0;
  int w = 0, h = 0;
  std::vector<std::uint8_t> buffer = getBaseImageBuffer(&w, &h);
  // Without a base picture the cells are not touched at all.
  if (buffer.empty()) return;
  int tw = 0, th = 0;
  reducedSize(w, h, &tw, &th);
  // Pictures are only ever shrunk: 80 x 60 would map to 100 x 75, neither side is larger than
  // that, and it stays as it is. The resize results can be ignored because a failure leaves buffer
  // and sizes consistent.
  if (w > tw || h > th) {
    if (mPluginInfo)
      resizeBaseImageBuffer(buffer, &w, &h);
    else
      resizeBaseImageCallSM_Buffer(buffer, &w, &h);
  }
  // Taken after the resize, so these hold the unreduced size when the reduction failed.
  mReducedWidth = w;
  mReducedHeight = h;
  // The presence of a plug-in description alone picks the path. A plug-in that fails to load does
  // not fall back to the scan module.
  if (mPluginInfo)
    createThumbnailImages(buffer, w, h);
  else
    createThumbnailImagesCallSM(buffer, w, h);
}

void Quirel_ColorPatternDialog::createThumbnailImages(const std::vector<std::uint8_t>& reduced, int width,
                                                      int height) {
  const fnd::Dictionary* hsl = colorPatternPluginEntry(mPluginInfo, "HSL");
  UIM_PLUGIN* raw = nullptr;
  const int loaded = UIM_getPlugin(hsl, &raw);
  UIM_PluginPtr plugin(raw);
  // Without the plug-in no cell receives a picture, not even an unadjusted one.
  if (loaded != 0 || !plugin) return;
  const int rotation = cellRotation();
  const bool mirror = cellMirror();
  // One plug-in handle serves all cells, each with its own state. Rotation and mirror are passed
  // beside the picture and are not applied to its pixels here.
  for (const auto& cell : mPatternList)
    cell->setImage(makeImage_HSL(plugin.get(), cell->getColorBalance(), width, height, reduced), rotation, mirror);
}

kit::Image Quirel_ColorPatternDialog::makeImage_HSL(UIM_PLUGIN* plugin, const ColorBalanceValues& b, int width,
                                                    int height, const std::vector<std::uint8_t>& reduced) {
  // The plug-in works in place, so each cell gets its own copy and `reduced` stays unadjusted for
  // the next one.
  std::vector<std::uint8_t> bitmap = reduced;
  UIM_HSL_STATE* state = nullptr;
  if (UIM_pHSL_Initialize(plugin, &state, width, height, b.cyanRed, b.magentaGreen, b.yellowBlue, 0, 3, 8) == 0 &&
      state) {
    // A plug-in that fails leaves the copy as it was given.
    if (UIM_pHSL_Set_and_Get_line(state, bitmap.data()) != 0) bitmap = reduced;
  }
  UIM_pHSL_Terminate(&state);
  return kit::Image::fromRGB(bitmap.data(), width, height);
}

std::optional<kit::Image> Quirel_ColorPatternDialog::makeHSLImageCallSM_ColorBalance(const ColorBalanceValues& balance, int width,
                                                                        int height,
                                                                        const std::vector<std::uint8_t>& reduced) {
  std::vector<std::uint8_t> bitmap = reduced;
  // The neutral cell needs no request, as its copy is already the right picture.
  if (!isNeutralColorPatternBalance(balance)) {
    // The handler must only read srcBitmap: the const is cast away for the dictionary, and the
    // same buffer serves the cells that follow.
    const int answer =
        postRequest(kHSLRequest, fnd::Dictionary{{"srcWidth", width},
                                                 {"srcHeight", height},
                                                 {"srcBitmap", fnd::Value::pointer(const_cast<std::uint8_t*>(reduced.data()))},
                                                 {"dstBitmap", fnd::Value::pointer(bitmap.data())},
                                                 {"CyanRed", balance.cyanRed},
                                                 {"MagentaGreen", balance.magentaGreen},
                                                 {"YellowBlue", balance.yellowBlue},
                                                 {"Saturation", 0}});
    // Unanswered or refused: whatever was written is dropped for the unadjusted copy.
    if (answer != 0) bitmap = reduced;
  }
  // A picture is returned even when the request failed, so the optional is never empty here.
  return kit::Image::fromRGB(bitmap.data(), width, height);
}

void Quirel_ColorPatternDialog::createThumbnailImagesCallSM(const std::vector<std::uint8_t>& reduced, int width,
                                                            int height) {
  const int rotation = cellRotation();
  const bool mirror = cellMirror();
  // The requests go out one after another, each answered or given up before the next cell starts.
  for (const auto& cell : mPatternList)
    cell->setImage(makeHSLImageCallSM_ColorBalance(cell->getColorBalance(), width, height, reduced), rotation, mirror);
}
