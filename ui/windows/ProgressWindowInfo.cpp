// The progress window's information dictionary: what the scan module asks the window to show
// (message line, bar, percent text, Cancel, information area and its detail) and how the boxes
// are stacked and the window sized for it.
#include <cstring>

#include "kit/Button.h"
#include "kit/ProgressIndicator.h"
#include "kit/TextField.h"
#include "kit/View.h"
#include "kit/Window.h"
#include "ui/base/ProgressLayout.h"
#include "scanrecord/ScanDic/ScanDic.h"
#include "ui/windows/MessageInfoView.h"
#include "ui/windows/ProgressWindow.h"

namespace {

using InfoLayout = Quirel_ProgressLayout;

// Message numbers that the newer layout treats specially: a negative MessageID is replaced by
// 1325, and 106 by 1313.
constexpr std::int32_t kScanningMessage = 1325;
constexpr std::int32_t kProcessingMessage = 1313;
constexpr std::int32_t kOldProcessingMessage = 106;

// A given override wins even when it is 0. An empty answer means that neither side said anything,
// which callers must keep apart from 0: 0 switches a control off, empty leaves it as it is.
std::optional<std::int32_t> overrideOr(const std::optional<std::int32_t>& given, const fnd::Dictionary& info,
                                       const char* key) {
  if (given) return given;
  if (const fnd::Value* v = info.find(key)) return v->toInt();
  return std::nullopt;
}

}  // namespace

// The gated entry: after Cancel, or without a dictionary, the window stays as it is.
void Quirel_ProgressWindow::setInformationDataMainThreadMode(const fnd::Dictionary* info) {
  if (WindowStatus == kStatusCancelled || !info) return;
  setInformationDataMainThread_NRT(*info);
}

// Works out the overrides, takes over the scan's settings, then fills the message box and the
// information area and finally sizes the window. The order matters, because each box adds its
// height to the running total and the detail rows need the settings supplied before them.
void Quirel_ProgressWindow::setInformationDataMainThread_NRT(const fnd::Dictionary& info) {
  if (!pWindow) return;
  // 1. Nothing overridden yet.
  Overrides ov;
  // -1 stands for "no say" and leaves the choice to the dictionary.
  std::int32_t dflg = -1, dsflg = -1, simple1 = -1;

  // 2. The newer layout's own rules.
  if (layoutType == InfoLayout::kNewerLayout) {
    if (const fnd::Value* id = info.find("MessageID")) {
      const std::int32_t number = id->toInt();
      // A negative number becomes the scanning message with its percent text starting at "0%".
      if (number < 0) {
        ov.message = kScanningMessage;
        ov.percent = 1;
      } else if (number == kScanningMessage) {
        if (info.boolean("ProgressBar")) ov.percent = 1;
      } else if (number == kOldProcessingMessage) {
        ov.message = kProcessingMessage;
      }
    }
    const Quirel_ProgressDisplayRules::BarCancel bc = setProgressAndCancelDisp(info);
    // The pair is taken only as a whole. A bar of 1 with a cancel of -1 changes neither, and both
    // keys of the dictionary stay in force.
    if (bc.bar >= 0 && bc.cancel >= 0) {
      ov.bar = bc.bar;
      ov.cancel = bc.cancel;
    }
    simple1 = setDetailInfoSimple(info);
    const Quirel_ProgressDisplayRules::SimpleComp comp = setDetailInfoSimpleComp(info);
    dflg = comp.detail;
    dsflg = comp.simple;
    // Comes after the pair above so that it can bring Cancel back when the pair hid it.
    if (comp.cancel == 1) ov.cancel = 1;
    // Looks at the replaced number first, so a negative MessageID, by now 1325, also meets the
    // condition below.
    const std::optional<std::int32_t> message = overrideOr(ov.message, info, "MessageID");
    // Must be the last rule, as it overrules the earlier ones: no bar, no Cancel and no
    // information area. A percent of 0 is neither -1 nor 1, so the message box leaves the percent
    // text hidden by the message line.
    if (comp.answer == 3 && message && *message == kScanningMessage) {
      ov.bar = 0;
      ov.cancel = 0;
      ov.percent = 0;
      dflg = 0;
    }
  }

  // 3. Title.
  const fnd::Value& title = info.get("ProgressTitle");
  // The title is a key for uiText(). A missing or empty one keeps the current title.
  if (title.isString() && !title.toString().empty()) pWindow->setTitle(uiText(title.toString()));

  // 4. The scan's crops and colour setting.
  copyCropSettings(info);

  // 5. The main-window controller supplies mode, main window, texts and capabilities.
  mCenter.post(kSetImageSourceAndColorModeStrPost, this);

  // 6. Message box.
  double running = mMessageBoxHeight;
  // Goes before the information area, which adds its own height to the running total.
  setInfomationDataMessageBox(info, ov, dflg, &running);

  // 7. Information area or not.
  std::int32_t decision = dflg;
  const fnd::Value* detailKey = info.find("DetailInfo");
  // The key is asked only when the rules had no say, so a dflg of 0 hides the area even if
  // DetailInfo is true.
  if (decision == -1 && detailKey) decision = detailKey->toBool() ? 1 : 0;
  DetailDisp = false;
  DetailSimpleDisp = true;
  if (decision == -1) {
    // No say about the information area: the window keeps its size and what it shows.
    placeBoxes(false);
    return;
  }

  std::int32_t state = InfoLayout::kStateNoInfo;
  if (decision != 0) {
    // 8. Shown.
    DetailDisp = true;
    const bool keySimple = info.boolean("DetailInfoSimple");
    // In the newer layout any one of the three sources is enough for the simple form; otherwise
    // only the dictionary's key counts.
    if (layoutType == InfoLayout::kNewerLayout ? (dsflg == 1 || simple1 == 1 || keySimple) : keySimple)
      DetailSimpleDisp = false;
    // Needs DetailSimpleDisp to be settled, since it decides whether the triangle's row and the
    // detail are laid out.
    setInfomationDataInfoBoxBox(info, &running);
    if (DetailSimpleDisp) {
      // The triangle's own state is kept, so an area that was unfolded before stays unfolded.
      state = DisclosereButton->state() == 1 ? InfoLayout::kStateUnfolded : InfoLayout::kStateFolded;
    } else {
      // The call above has just shown both again, so hiding them has to come after it.
      DisclosereButton->setHidden(true);
      DetailInfoLabel->setHidden(true);
      state = InfoLayout::kStateSimple;
    }
  } else {
    // 9. Not shown.
    DetailDisp = false;
  }
  // 10. New height, top edge kept.
  windowHSt = state;
  placeBoxes();
  // The unfolded height was already worked out with the detail rows; the other states are computed
  // from the box heights.
  const double height =
      state == InfoLayout::kStateUnfolded
          ? windowHeight
          : InfoLayout::windowHeight(layoutType, state, mMessageBoxHeight, mInfoBoxHeight, mDetailHeight);
  resizeKeepingTop(height, false);
}

// Reads the dictionary into a temporary record and keeps flat copies of its crops. The two
// settings go back to 0 when there is no ScanInfo, while crops from an earlier request stay until
// a record with at least one crop replaces them.
void Quirel_ProgressWindow::copyCropSettings(const fnd::Dictionary& info) {
  colorSetting = 0;
  mCopyGamma = 0;
  const fnd::Value* scan = info.find("ScanInfo");
  if (!scan || !scan->isDictionary()) return;
  ScanInfo record{};
  UIM_GetDictionary_ScanInfo(&scan->toDictionary(), &record);
  if (record.crop_num >= 1) {
    // The old copies go first, before their pointers are overwritten.
    freeCrops();
    // The table has 61 entries; the reader never gives more, and nothing here reads past them.
    const std::int32_t count = std::min<std::int32_t>(record.crop_num, kScanInfoMaxCrops);
    for (std::int32_t i = 0; i < count; ++i) {
      // Stopping at the first gap keeps the filled entries contiguous. With crop_num 3 and a null
      // CropItem[1], only entry 0 is copied and mCropCount is 1.
      if (!record.CropItem[i]) break;
      auto* copy = static_cast<CropSetting*>(std::malloc(sizeof(CropSetting)));
      if (!copy) break;
      std::memcpy(copy, record.CropItem[i], sizeof(CropSetting));
      // The result cells belong to the requester; the window only reads the settings.
      copy->DATA_WIDTH = copy->DATA_HEIGHT = nullptr;
      copy->DATA_P = copy->DATA_H = nullptr;
      mCropSetting[i] = copy;
      mCropCount = i + 1;
    }
  }
  // Read even when the record has no crops, and before the record is cleared.
  colorSetting = record.Setting.ColorSetting;
  mCopyGamma = record.CopyGamma;
  UIM_Clear_ScanInfo(&record);
}

// A value found neither in the overrides nor in the dictionary leaves its control alone. The
// message line comes first because a positive number hides bar and percent text, and the later
// steps show again what was asked for.
void Quirel_ProgressWindow::setInfomationDataMessageBox(const fnd::Dictionary& info, const Overrides& given, std::int32_t dflg,
                                             double* runningHeight) {
  const std::optional<std::int32_t> message = overrideOr(given.message, info, "MessageID");
  const std::optional<std::int32_t> percent = overrideOr(given.percent, info, "PercentText");
  const std::optional<std::int32_t> bar = overrideOr(given.bar, info, "ProgressBar");
  const std::optional<std::int32_t> cancel = overrideOr(given.cancel, info, "CancelButton");
  const bool newer = layoutType == InfoLayout::kNewerLayout;

  // 1. Message line.
  if (message) {
    // Zero or less means no message: both lines go and the percent text starts over.
    if (*message <= 0) {
      Message1->setHidden(true);
      Message2->setHidden(true);
      ProgressText->setStringValue("0%");
      ProgressText->setHidden(false);
    } else {
      const std::string text = messageText(*message);
      // While a message field is up, the main line is left alone.
      if (Message2->isHidden()) {
        Message1->setHidden(false);
        Message1->setStringValue(text);
      }
      ProgressInd->setHidden(true);
      ProgressText->setHidden(true);
    }
  }
  // 2. Percent text (newer layout).
  if (newer && percent) {
    // -1 asks for a bar without a percentage. The flag remembers the running animation so that a
    // later request for 1 can stop it.
    if (*percent == -1) {
      ProgressText->setHidden(true);
      ProgressInd->setIndeterminate(true);
      ProgressInd->startAnimation();
      mStartAnimationFlg = true;
    } else if (*percent == 1) {
      ProgressText->setStringValue("0%");
      ProgressText->setHidden(false);
      // A bar left running from an earlier "no percentage" request would not show the values.
      if (mStartAnimationFlg) {
        ProgressInd->stopAnimation();
        ProgressInd->setIndeterminate(false);
        mStartAnimationFlg = false;
      }
    }
  }
  // 3. Bar and Cancel.
  if (bar) {
    // Showing the bar also sets it back to 0, so the last position of an earlier phase does not
    // appear.
    if (*bar != 0) {
      ProgressInd->setDoubleValue(0);
      ProgressInd->setHidden(false);
    } else {
      ProgressInd->setHidden(true);
    }
  }
  if (cancel) CancelButton->setHidden(*cancel == 0);

  // 4. Re-stacking (newer layout).
  if (newer) {
    // A hidden view passes no height, so the stack can leave it out.
    const auto heightIfShown = [](const kit::View* v) {
      return v->isHidden() ? std::nullopt : std::optional<double>(v->frame().size.height);
    };
    // A dflg of 0 overrules the key, while -1 leaves the answer to DetailInfo.
    const bool detailShown = dflg != 0 && info.boolean("DetailInfo");
    const fnd::Rect m1 = Message1->frame();
    // Stacking starts at the far edge of Message1: y 10 and height 34 give 44.
    const InfoLayout::MessageStack stack =
        InfoLayout::stackMessageBox(m1.origin.y + m1.size.height, heightIfShown(ProgressText),
                                    heightIfShown(ProgressInd), heightIfShown(CancelButton), detailShown);
    const auto moveTo = [](kit::View* v, double y) {
      fnd::Rect f = v->frame();
      f.origin.y = y;
      v->setFrame(f);
    };
    if (!ProgressText->isHidden()) moveTo(ProgressText, stack.percentY);
    if (!ProgressInd->isHidden()) moveTo(ProgressInd, stack.barY);
    if (!CancelButton->isHidden()) moveTo(CancelButton, stack.cancelY);
    // Only the newer layout changes the height here; otherwise the earlier one stays valid.
    mMessageBoxHeight = stack.boxHeight;
    *runningHeight = stack.boxHeight;
  }
}

// Shows the area's rows, stacks them in the newer layout and, if the detail can be unfolded, lays
// it out and computes the unfolded height.
void Quirel_ProgressWindow::setInfomationDataInfoBoxBox(const fnd::Dictionary& info, double* runningHeight) {
  // An earlier simple request may have hidden these two.
  DisclosereButton->setHidden(false);
  DetailInfoLabel->setHidden(false);
  const bool remaining = info.boolean("RemainTimeInfo");
  RemainTimeLabel->setHidden(!remaining);
  RemainTimeInfo->setHidden(!remaining);
  // Removes the time left from an earlier request until a new estimate arrives.
  if (remaining) RemainTimeInfo->setStringValue("");

  if (layoutType == InfoLayout::kNewerLayout) {
    // The list is built under the same conditions and in the same order as the moves below, which
    // step through the answer with one index. Without the remaining time the triangle takes
    // rowY[1], with it rowY[2]. A new row has to be added in both places.
    std::vector<double> rows{ScanStLabel->frame().size.height};
    if (remaining) rows.push_back(RemainTimeLabel->frame().size.height);
    if (DetailSimpleDisp) rows.push_back(DisclosereButton->frame().size.height);
    const InfoLayout::InfoStack stack = InfoLayout::stackInfoBox(rows);
    const auto moveRow = [](std::initializer_list<kit::View*> views, double y) {
      for (kit::View* v : views) {
        fnd::Rect f = v->frame();
        f.origin.y = y;
        v->setFrame(f);
      }
    };
    std::size_t at = 0;
    moveRow({ScanStLabel, ScanStInfo}, stack.rowY[at++]);
    if (remaining) {
      moveRow({RemainTimeLabel, RemainTimeInfo}, stack.rowY[at]);
      // The stored rectangles follow the row, so they keep the same y as the field.
      RemainTimeInfoRect.origin.y = RemainTimeProcRect.origin.y = stack.rowY[at++];
    }
    if (DetailSimpleDisp) {
      moveRow({DisclosereButton}, stack.rowY[at]);
      moveRow({DetailInfoLabel}, stack.rowY[at] + 2);
    }
    mInfoBoxHeight = stack.boxHeight;
    *runningHeight += stack.boxHeight;
    // The edge below message box and information area: heights of 120 and 80 give 200.
    windowMid = *runningHeight;
  }
  if (DetailSimpleDisp) {
    // 0 also writes the source and colour texts, which are then measured with the rest. The height
    // is computed for a folded window too, ready for unfolding.
    mDetailHeight = setLayoutDetailView(0);
    windowHeight = InfoLayout::unfoldedHeight(layoutType, mMessageBoxHeight, mInfoBoxHeight, mDetailHeight);
  }
}

// Packs the three numbers under the keys that the ungated method reads, after checking for Cancel.
void Quirel_ProgressWindow::setScanningInfoMainThreadMode(std::int16_t now, std::int16_t total, std::int16_t source) {
  if (WindowStatus == kStatusCancelled) return;
  fnd::Dictionary info;
  info.set("InfoNowVal", now);
  info.set("InfoTotalVal", total);
  info.set("InfoSourceVal", source);
  setScanningInfoMainThread_NRT(info);
}

void Quirel_ProgressWindow::setScanningInfoMainThread_NRT(const fnd::Dictionary& info) {
  // Without an information area there is no row for the status, so the numbers are dropped and not
  // kept for later.
  if (!DetailDisp) return;
  setScanningInfoMainThreadCFlg(static_cast<std::int16_t>(info.intValue("InfoNowVal")),
                                static_cast<std::int16_t>(info.intValue("InfoTotalVal")),
                                static_cast<std::int16_t>(info.intValue("InfoSourceVal")));
}
