// A scan without the main window: the request's scan dictionary in the template crop, the
// preview and scan requests, the film-frame thumbnails with their crops, check boxes and zoom.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModesTestSupport.h"
#include "kit/Event.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/PreviewFrameView.h"
#include "ui/controls/PreviewView.h"
#include "ui/controls/ThumbnailFrameView.h"
#include "ui/controls/ThumbnailPreviewView.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/SettingToSM.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/uiless/UILessScanMode.h"

using modes_test::PostLog;

namespace {

// The window controller's set-up of the mode.
void ulSetUp(Quirel_UILessScanMode& mode, int opticalResolution, const fnd::Dictionary& scanner = {}) {
  // Starts as a copy of the caller's dictionary and is overwritten below, so a test can add
  // scanner keys but cannot change the threshold of 128 or the document type flag.
  fnd::Dictionary flags = scanner;
  flags.set("ThresholdValue", 128);
  flags.set("ImageDocumentTypeToSM", true);
  mode.setScannerInfo(modes_test::scannerWith(flags));
  mode.setPreferenceInfo(std::make_shared<Quirel_PreferenceInfo>());
  mode.setPlatenResolution(opticalResolution);
  mode.setFilmPlatenRect_Pixel96({{100, 50}, {1000, 2000}});
  // These three values are the known starting point that later tests compare with: a colour mode
  // of 3 or a threshold of 128 read back afterwards means the request left the template alone.
  mode.getTemplateCrop()->setImageSource(2);
  mode.getTemplateCrop()->setColorMode(3);
  mode.getTemplateCrop()->setThreshold(128);
  // A request of the film holder, unless a test gives another.
  const fnd::Dictionary film{{"InputSource", 4}};
  // The pointer is to a local that ends with this function. Source 4 is also what the thumbnail
  // tests read back through getInputSource when the film type does not change it.
  mode.setScanDic(&film);
}

// The origin keys are upper case and the size keys lower case, and the lookup depends on that
// spelling. The height is fixed at 400 because the tests look at the width alone.
fnd::Dictionary ulCropEntry(int resolution, double width) {
  return fnd::Dictionary{{"Resolution", resolution},
                         {"ScanRect", fnd::Dictionary{{"X", 0.0}, {"Y", 0.0}, {"width", width}, {"height", 400.0}}}};
}

fnd::Dictionary ulScanDic(const fnd::Array& crops, const fnd::Dictionary* setting = nullptr) {
  fnd::Dictionary d{{"CropItem", crops}};
  // Without a setting the key is left out altogether, which is a different input from an empty
  // "ScanSetting" dictionary.
  if (setting) d.set("ScanSetting", *setting);
  return d;
}

// Four corners (top left, top right, bottom right, bottom left; y down) of a frame.
fnd::Dictionary ulFrame(double x, double y, double w, double h) {
  // The far corners are the last pixels inside the frame, hence the minus one: a frame at x 10
  // with width 100 has its right corners at 109. Whoever turns corners back into a size has to add
  // that one again.
  auto p = [](double px, double py) { return fnd::Value(fnd::Dictionary{{"X", px}, {"Y", py}}); };
  return fnd::Dictionary{{"points", fnd::Array{p(x, y), p(x + w - 1, y), p(x + w - 1, y + h - 1), p(x, y + h - 1)}}};
}

// Stacks the frames in one column with a step of 150 for a height of 140, so they never overlap:
// the first covers rows 20 to 159, the second starts at 170.
fnd::Array ulFrames(int count) {
  fnd::Array frames;
  for (int i = 0; i < count; ++i) frames.push_back(ulFrame(10, 20 + i * 150, 100, 140));
  return frames;
}

// Answers the UI-less settings posts as the preview model would.
class UlFiller {
 public:
  // Both observers capture this, so a filler has to stay at its address while they are registered.
  // It must also exist before the mode's start calls, because the mode reads the answer as soon as
  // its post returns.
  UlFiller() {
    auto& center = fnd::NotificationCenter::defaultCenter();
    tokens_.push_back(center.observe("previewSettingFromUILessPost", nullptr, [this](const fnd::Notification& n) {
      // The preview post brings the carrier inside its info dictionary, whereas the scan post
      // below has the carrier itself as the sender. A post without the key or with another type is
      // left unanswered.
      const fnd::Value* v = n.info() ? n.info()->find("SetToSM") : nullptr;
      if (auto carrier = v ? v->toObject<Quirel_SettingToSM>() : nullptr) answer(*carrier);
    }));
    tokens_.push_back(center.observe("scanSettingFromUILessPost", nullptr, [this](const fnd::Notification& n) {
      // The sender arrives as an untyped const pointer, so this cast holds only as long as the
      // post is sent by the Quirel_SettingToSM object itself.
      answer(*static_cast<Quirel_SettingToSM*>(const_cast<void*>(n.sender)));
    }));
  }
  void answer(Quirel_SettingToSM& carrier) {
    // Noted before the refusal is looked at, so a test can read the threshold of the last request
    // whichever way it was answered.
    threshold = carrier.getThresholdNum();
    if (refuse) {
      carrier.refuse();
      return;
    }
    ScanInfo info;
    // Zeroing gives each field that is not set below a defined value, null for the pointers,
    // before the record is handed over.
    std::memset(&info, 0, sizeof info);
    CropSetting crop;
    std::memset(&crop, 0, sizeof crop);
    crop.Resolution = 300;
    // The record points at this string and at the local crop, so its pointers are good only until
    // answer returns; setDataSM has to be called while both are alive.
    std::string temp = "/tmp";
    info.Setting.temporaryPath = temp.data();
    // The count has to agree with the number of CropItem slots filled, here just slot 0.
    info.crop_num = 1;
    info.CropItem[0] = &crop;
    carrier.setDataSM(info);
  }
  bool refuse = false;
  // Minus one means that no request has come yet, which keeps it apart from the 0 that a scan
  // request carries.
  int threshold = -1;

 private:
  std::vector<fnd::NotificationCenter::Token> tokens_;
};

// The cast gives null when the check box is of any other class than kit::Button.
kit::Button* ulBox(const Quirel_ThumbnailInfo& t) { return dynamic_cast<kit::Button*>(t.getCheckBox()); }

}  // namespace

// The requested width is counted in pixels at the requested resolution, and the template wants it
// at the platen's optical resolution: width * optical / resolution.
TEST(UILessScanMode, ScanDictionaryWidthAndResolutionIntoTheTemplate) {
  struct Case {
    int optical;
    fnd::Dictionary entry;
    int resolution;
    double width;
  };
  // Traced: 600 * 1200 / 300 = 2400, and 600 * 300 / 300 = 600. In the last case the entry has no
  // resolution, so the template's own 600 divides: 300 * 1200 / 600 = 600.
  const Case cases[] = {
      {1200, ulCropEntry(300, 600), 300, 2400},
      {300, ulCropEntry(300, 600), 300, 600},
      {1200, fnd::Dictionary{{"Resolution", 600}}, 600, 0},  // no scan rectangle
      {1200, fnd::Dictionary{{"ScanRect", fnd::Dictionary{{"width", 300.0}}}}, 600, 600},  // template's 600 dpi
  };
  for (const Case& c : cases) {
    Quirel_UILessScanMode mode;
    ulSetUp(mode, c.optical);
    mode.getTemplateCrop()->setResolution(600);
    // A value that no case expects, so a width left over from before is noticed. An entry without
    // a scan rectangle has to bring it down to 0, not keep it.
    mode.getTemplateCrop()->setInputWidth_Pixel96(777);
    const fnd::Dictionary dic = ulScanDic(fnd::Array{c.entry});
    mode.setScanDic(&dic);
    EXPECT_EQ(mode.getTemplateCrop()->getResolution(), c.resolution);
    EXPECT_EQ(mode.getTemplateCrop()->getInputWidth_Pixel96(), c.width);
  }
}

TEST(UILessScanMode, ScanDictionaryColourModeAndCorrectionsOnlyWhenPresent) {
  struct Case {
    std::optional<int> colorMode;  // none: "ScanSetting" without "ColorMode"
    int expected;
  };
  // Modes 0 and 1 pass through unchanged, while 2 and 5 both come out as 3. With no key the
  // template keeps the 3 that ulSetUp gave it.
  for (const Case c : {Case{2, 3}, Case{0, 0}, Case{1, 1}, Case{5, 3}, Case{std::nullopt, 3}}) {
    Quirel_UILessScanMode mode;
    ulSetUp(mode, 1200);
    fnd::Dictionary setting{{"Resolution", 300}};
    if (c.colorMode) setting.set("ColorMode", *c.colorMode);
    fnd::Dictionary entry = ulCropEntry(300, 600);
    // The corrections belong to the crop entry and the colour mode to "ScanSetting", so both parts
    // of the request have to be read.
    entry.set("UnsharpMask", 1);
    entry.set("AUTOFINEPHOTO", 1);
    const fnd::Dictionary dic = ulScanDic(fnd::Array{entry}, &setting);
    // Set to something other than 0 beforehand; otherwise a missing key that wrongly cleared the
    // field would look the same as one that left it alone.
    mode.getTemplateCrop()->setDescreen(1);
    mode.setScanDic(&dic);
    Quirel_CropInfo& t = *mode.getTemplateCrop();
    EXPECT_EQ(t.getColorMode(), c.expected);
    EXPECT_EQ(t.getUnsharpMask(), 1);
    EXPECT_EQ(t.getAutoPhotoCorrect(), 1);
    EXPECT_EQ(t.getDescreen(), 1);    // absent: kept
    EXPECT_EQ(t.getThreshold(), 128);  // absent: the scanner's value stays
  }
}

TEST(UILessScanMode, EmptyOrMissingCropListKeepsTheTemplateAndTheSameDictionarySurvives) {
  // An empty list and a missing key have to behave alike. This differs from a crop entry that
  // lacks its rectangle: there the width becomes 0, here 777 stays.
  for (const fnd::Dictionary& dic : {fnd::Dictionary{{"CropItem", fnd::Array{}}}, fnd::Dictionary{}}) {
    Quirel_UILessScanMode mode;
    ulSetUp(mode, 1200);
    mode.getTemplateCrop()->setResolution(400);
    mode.getTemplateCrop()->setInputWidth_Pixel96(777);
    mode.setScanDic(&dic);
    EXPECT_EQ(mode.getTemplateCrop()->getResolution(), 400);
    EXPECT_EQ(mode.getTemplateCrop()->getInputWidth_Pixel96(), 777);
  }
  Quirel_UILessScanMode mode;
  ulSetUp(mode, 1200);
  const fnd::Dictionary dic = ulScanDic(fnd::Array{ulCropEntry(300, 600)});
  mode.setScanDic(&dic);
  // Hands the mode its own stored dictionary, so the setter must not empty its copy before reading
  // the argument. The width is worked out afresh from the request and stays 2400; scaling the
  // earlier result again would give 9600.
  mode.setScanDic(&mode.getScanDic());
  EXPECT_EQ(mode.getScanDic(), dic);
  EXPECT_EQ(mode.getTemplateCrop()->getInputWidth_Pixel96(), 2400);
}

// The scan, not the preview, is preceded by the colour keys of its save settings, decided from
// the record: the request's own save settings cannot tag its pixels otherwise.
TEST(UILessScanMode, PreviewCarriesTheDocumentSizeAndTheScanNotAndOnlyTheScanSendsItsColourKeys) {
  Quirel_UILessScanMode mode;
  ulSetUp(mode, 1200);
  UlFiller filler;
  // Only the address of this integer matters: it stands for the object in whose name the preview
  // request is posted, and the last check compares the sender with it.
  int uim = 0;
  mode.setUIMObject(&uim);
  PostLog log({Quirel_PostNotification::kOverrideNotification});
  EXPECT_TRUE(mode.previewStart());
  EXPECT_EQ(filler.threshold, 128);
  EXPECT_TRUE(mode.scanStart());
  // The same template that gave 128 for the preview gives 0 in the scan's record, so the threshold
  // is not simply copied into both.
  EXPECT_EQ(filler.threshold, 0);
  // The order is part of the rule: the colour post has to go out before the scan post it applies
  // to. The assertion also guards the indexing of the three posts below.
  ASSERT_EQ(log.names(), (std::vector<std::string>{"Preview_Scan", "ntfQuirel_SaveColour", "UILessMode_Scan"}));
  EXPECT_TRUE(log.posts[0].info.contains("INPUTDOCUMENTSIZE"));
  // No matching asked for in the record: the pixels are sRGB, and no profile is named.
  EXPECT_EQ(log.posts[1].info, (fnd::Dictionary{{"ColorSetting", 0}}));
  EXPECT_FALSE(log.posts[2].info.contains("INPUTDOCUMENTSIZE"));
  EXPECT_TRUE(log.posts[2].info.contains("IMAGEDOCUMENTTYPE"));
  EXPECT_EQ(log.posts[0].sender, &uim);
}

TEST(UILessScanMode, RefusedRecordsSendNothing) {
  Quirel_UILessScanMode mode;
  ulSetUp(mode, 1200);
  UlFiller filler;
  // The filler now rejects each record, so both start calls take their failure path and have to
  // return false.
  filler.refuse = true;
  PostLog log({Quirel_PostNotification::kOverrideNotification});
  EXPECT_FALSE(mode.scanStart());
  // Has to be checked before previewStart, because the log keeps growing and the check at the end
  // compares its whole content.
  EXPECT_TRUE(log.posts.empty());
  // Without a preview no frame would ever come: the user interface is closed instead.
  EXPECT_FALSE(mode.previewStart());
  EXPECT_EQ(log.names(), (std::vector<std::string>{"UILessMode_CancelClosePost"}));
}

TEST(UILessScanMode, FrameRectangleFromCornersTakesTheEdgesOnce) {
  // Corners (10, 20), (109, 20), (109, 219), (10, 219) in a 1000-high preview: origin (10, 780),
  // 100 x 200, then scaled into the film area.
  const std::array<SPointDouble, 4> c{{{10, 20}, {109, 20}, {109, 219}, {10, 219}}};
  // With preview and film area of equal size nothing is scaled, which leaves the corner arithmetic
  // alone: width 109 - 10 + 1 = 100, height 219 - 20 + 1 = 200, and the flipped y 1000 - 219 - 1 =
  // 780.
  const SRectDouble same = Quirel_UILessScanMode::frameRectFromCorners(c, 1000, 1000, {1000, 1000});
  EXPECT_EQ(same.origin.x, 10);
  EXPECT_EQ(same.origin.y, 780);
  EXPECT_EQ(same.size.width, 100);
  EXPECT_EQ(same.size.height, 200);
  // Each axis has its own factor, 1000 / 500 = 2 across and 2000 / 1000 = 2 down, so 10 becomes
  // 20, 780 becomes 1560 and 100 x 200 becomes 200 x 400.
  const SRectDouble scaled = Quirel_UILessScanMode::frameRectFromCorners(c, 500, 1000, {1000, 2000});
  EXPECT_EQ(scaled.origin.x, 20);
  EXPECT_EQ(scaled.origin.y, 1560);
  EXPECT_EQ(scaled.size.width, 200);
  EXPECT_EQ(scaled.size.height, 400);
  // A preview without extent would divide by zero; the result has to be an empty width instead.
  const SRectDouble none = Quirel_UILessScanMode::frameRectFromCorners(c, 0, 0, {1000, 2000});
  EXPECT_EQ(none.size.width, 0);
}

TEST(UILessScanMode, PictureFitsTheSpaceAboveTheCheckBox) {
  // A frame of 320 x 300 with the box's top at 30 leaves 300 x 250.
  struct Case {
    fnd::Size picture;
    int rotation;
    fnd::Rect expected;
  };
  // The picture takes the smaller of the two scales and is centred. For 200 x 100 that is min(300
  // / 200, 250 / 100) = 1.5, giving 300 x 150 at y 40 + (250 - 150) / 2 = 90. Rotation 1 swaps the
  // sides first: min(300 / 100, 250 / 200) = 1.25 gives 125 x 250 at x 97.5. Rotation 2 does not
  // swap them.
  const Case cases[] = {
      {{200, 100}, 0, fnd::Rect(10, 90, 300, 150)},
      {{200, 100}, 1, fnd::Rect(97.5, 40, 125, 250)},
      {{100, 400}, 2, fnd::Rect(128.75, 40, 62.5, 250)},
      {{0, 100}, 0, fnd::Rect(10, 40, 300, 250)},  // a zero side: no division
      {{0, 0}, 1, fnd::Rect(10, 40, 300, 250)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Quirel_UILessScanMode::pictureRectInFrame({320, 300}, 30, c.picture, c.rotation), c.expected)
        << c.picture.width << "x" << c.picture.height << " r" << c.rotation;
}

TEST(UILessScanMode, ThumbnailsOfTheFoundFrames) {
  Quirel_PreviewInfo preview;
  preview.setWholeSize(1000, 2000);
  {
    Quirel_UILessScanMode mode;
    ulSetUp(mode, 1200);
    mode.createDialog();
    // Three more frames than are taken: the list stops at 12, and crops, thumbnails and the count
    // have to stop together, since crops and thumbnails are matched by index.
    const fnd::Array frames = ulFrames(15);
    mode.createThumbnail(&preview, &frames, 3, 256);
    ASSERT_EQ(mode.getThumbnailList().size(), 12u);
    EXPECT_EQ(mode.getCropList().size(), 12u);
    EXPECT_EQ(mode.getThumbnailCount(), 12);
    // Titles count from 1 while the list counts from 0. Just the first frame starts checked, and
    // all stay hidden until setThumbnailImage shows them.
    for (std::size_t i = 0; i < 12; ++i) {
      const Quirel_ThumbnailInfo& t = *mode.getThumbnailList()[i];
      EXPECT_EQ(ulBox(t)->title(), std::to_string(i + 1));
      EXPECT_EQ(t.isChecked(), i == 0);
      EXPECT_TRUE(t.isHidden());
    }
    // One checked frame out of twelve is not all of them, so the select-all box is off.
    EXPECT_EQ(mode.getAllSelectCbx()->state(), kit::kOffState);
    EXPECT_EQ(mode.getTemplateCrop()->getPaperSize(), 24);
    EXPECT_EQ(mode.getInputSource(), 3);
    // The template's input width is 0: magnification 100, output as large as the input.
    const Quirel_CropInfo& crop = *mode.getCropList()[1];
    EXPECT_EQ(crop.getMagnification(), 100);
    EXPECT_EQ(crop.getOutputSize_Pixel96().width, crop.getInputWidth_Pixel96());
    EXPECT_EQ(crop.getInputWidth_Pixel96(), 100);
    EXPECT_EQ(crop.getInputHeight_Pixel96(), 140);
    EXPECT_EQ(crop.getPreviewSize_Pixel96().height, 2000);
  }
  struct Case {
    int index, filmType, paperSize, inputSource;
  };
  // The paper size follows from the index; indexes 0 and 11 share 21. Film type 256 turns the
  // input source into 3, here as with index 3 above, while the other types leave the 4 of the
  // request.
  for (const Case c : {Case{1, 0, 22, 4}, Case{0, 7, 21, 4}, Case{11, 256, 21, 3}, Case{10, 1, 31, 4}}) {
    Quirel_UILessScanMode mode;
    ulSetUp(mode, 1200);
    mode.createDialog();
    const fnd::Array frames = ulFrames(1);
    mode.createThumbnail(&preview, &frames, c.index, c.filmType);
    EXPECT_EQ(mode.getTemplateCrop()->getPaperSize(), c.paperSize);
    EXPECT_EQ(mode.getInputSource(), c.inputSource);
    ASSERT_EQ(mode.getThumbnailList().size(), 1u);
    EXPECT_TRUE(mode.getThumbnailList()[0]->isChecked());
    // With a single frame, the one checked at the start is also all of them, so the box begins in
    // the on state.
    EXPECT_EQ(mode.getAllSelectCbx()->state(), kit::kOnState);
  }
}

// The request's automatic photo correction reaches every frame found, as its other settings do.
TEST(UILessScanMode, EveryFrameKeepsTheRequestsAutomaticPhotoCorrection) {
  Quirel_PreviewInfo preview;
  preview.setWholeSize(1000, 2000);
  // The run with 0 shows that the frames follow the request and do not just have the correction
  // switched on; the unsharp mask stays 1 in both runs as a comparison.
  for (const int on : {1, 0}) {
    SCOPED_TRACE(on);
    Quirel_UILessScanMode mode;
    ulSetUp(mode, 1200);
    fnd::Dictionary entry = ulCropEntry(300, 600);
    entry.set("AUTOFINEPHOTO", on);
    entry.set("UnsharpMask", 1);
    const fnd::Dictionary dic = ulScanDic(fnd::Array{entry});
    // Has to come before createThumbnail, because the new crops get their settings from the
    // template as it stands at that moment.
    mode.setScanDic(&dic);
    mode.createDialog();
    const fnd::Array frames = ulFrames(3);
    mode.createThumbnail(&preview, &frames, 3, 256);
    ASSERT_EQ(mode.getCropList().size(), 3u);
    for (const auto& crop : mode.getCropList()) {
      EXPECT_EQ(crop->getAutoPhotoCorrect(), on);
      EXPECT_EQ(crop->getUnsharpMask(), 1);
    }
  }
}

TEST(UILessScanMode, MagnificationFromTheRequestedWidth) {
  Quirel_PreviewInfo preview;
  preview.setWholeSize(1000, 2000);
  Quirel_UILessScanMode mode;
  ulSetUp(mode, 1200);
  mode.createDialog();
  mode.getTemplateCrop()->setInputWidth_Pixel96(280);  // twice the shorter side of a 100 x 140 frame
  const fnd::Array frames = ulFrames(2);
  mode.createThumbnail(&preview, &frames, 3, 0);  // a holder whose frames stay upright
  const Quirel_CropInfo& crop = *mode.getCropList()[0];
  EXPECT_EQ(crop.getRotation(), 0);
  // The magnification is requested width over frame width in percent: 280 / 100 * 100 = 280. The
  // height grows by the same factor, 140 * 2.8 = 392.
  EXPECT_EQ(crop.getMagnification(), 280);
  EXPECT_EQ(crop.getOutputSize_Pixel96().width, 280);
  EXPECT_EQ(crop.getOutputSize_Pixel96().height, 392);
}

TEST(UILessScanMode, CheckBoxesAndSelectAll) {
  Quirel_PreviewInfo preview;
  Quirel_UILessScanMode mode;
  ulSetUp(mode, 1200);
  mode.createDialog();
  const fnd::Array frames = ulFrames(3);
  mode.createThumbnail(nullptr, &frames, 1, 0);
  const ThumbnailList& list = mode.getThumbnailList();
  mode.setThumbnailImage(&preview);  // shows them (without pictures)
  // The first frame is already checked from the start. Checking the second leaves one open, so
  // select-all stays off; the third completes the set and turns it on, and clearing the first
  // turns it off again.
  ulBox(*list[1])->performClick();
  EXPECT_TRUE(list[1]->isChecked());
  EXPECT_EQ(mode.getAllSelectCbx()->state(), kit::kOffState);
  ulBox(*list[2])->performClick();
  EXPECT_EQ(mode.getAllSelectCbx()->state(), kit::kOnState);
  ulBox(*list[0])->performClick();
  EXPECT_FALSE(list[0]->isChecked());
  EXPECT_EQ(mode.getAllSelectCbx()->state(), kit::kOffState);
  // From the off state a click checks each frame, and from the on state the next click clears them
  // all.
  mode.getAllSelectCbx()->performClick();
  for (const auto& t : list) EXPECT_TRUE(t->isChecked());
  mode.getAllSelectCbx()->performClick();
  for (const auto& t : list) EXPECT_FALSE(t->isChecked());
}

TEST(UILessScanMode, DoubleClickZoomsOneFrameAndHidesTheOthers) {
  Quirel_UILessScanMode mode;
  ulSetUp(mode, 1200);
  mode.createDialog();
  const fnd::Array frames = ulFrames(3);
  mode.createThumbnail(nullptr, &frames, 1, 0);
  const ThumbnailList& list = mode.getThumbnailList();
  // New thumbnails are hidden, so they are shown by hand here; otherwise the checks that zooming
  // hides the others would pass without any zoom.
  for (const auto& t : list) t->setHidden(false);
  auto click = [&](int no, int count) {
    auto* frame = dynamic_cast<kit::View*>(list[static_cast<std::size_t>(no)]->getFrameView());
    const kit::Event e = kit::Event::mouseEvent(kit::EventType::LeftMouseDown, {5, 5}, 0, nullptr, count);
    // Posts the frame view's own mouse notification directly, so no window is needed. The frame is
    // identified by the number under kNoKey, and the event's click count tells a double click from
    // a single one.
    Quirel_PreviewView::postWithEvent(Quirel_ThumbnailFrameView::kMouseEventPost, frame, e,
                                      {{Quirel_ThumbnailFrameView::kNoKey, no}});
  };
  click(1, 1);
  EXPECT_FALSE(list[1]->isZoom());
  click(1, 2);
  EXPECT_TRUE(list[1]->isZoom());
  EXPECT_TRUE(list[0]->isHidden());
  EXPECT_TRUE(list[2]->isHidden());
  EXPECT_FALSE(list[1]->isHidden());
  // The zoomed frame takes the whole area's single slot.
  EXPECT_EQ(dynamic_cast<kit::View*>(list[1]->getFrameView())->frame(), mode.makeThumbnailRect(0, 1));
  // A second double click undoes the first: the others come back and the frame returns to slot 1
  // of 3.
  click(1, 2);
  EXPECT_FALSE(list[1]->isZoom());
  EXPECT_FALSE(list[0]->isHidden());
  EXPECT_EQ(dynamic_cast<kit::View*>(list[1]->getFrameView())->frame(), mode.makeThumbnailRect(1, 3));

  // With a single frame a double click changes nothing.
  Quirel_UILessScanMode one;
  ulSetUp(one, 1200);
  one.createDialog();
  const fnd::Array single = ulFrames(1);
  one.createThumbnail(nullptr, &single, 1, 0);
  auto* frame = dynamic_cast<kit::View*>(one.getThumbnailList()[0]->getFrameView());
  Quirel_PreviewView::postWithEvent(Quirel_ThumbnailFrameView::kMouseEventPost, frame,
                                    kit::Event::mouseEvent(kit::EventType::LeftMouseDown, {5, 5}, 0, nullptr, 2),
                                    {{Quirel_ThumbnailFrameView::kNoKey, 0}});
  EXPECT_FALSE(one.getThumbnailList()[0]->isZoom());
}

TEST(UILessScanMode, RemovingTheThumbnailsTellsTheWindowController) {
  Quirel_UILessScanMode mode;
  ulSetUp(mode, 1200);
  mode.createDialog();
  const fnd::Array frames = ulFrames(2);
  mode.createThumbnail(nullptr, &frames, 1, 0);
  kit::View* frame = dynamic_cast<kit::View*>(mode.getThumbnailList()[0]->getFrameView());
  EXPECT_EQ(frame->superview(), mode.getPreviewFrame());
  // Created only now, so posts from building the thumbnails are not counted and exactly one post
  // is expected from the removal.
  PostLog log({"removeThumbnailImagePost"});
  mode.removeAllThumbnail();
  EXPECT_TRUE(mode.getThumbnailList().empty());
  EXPECT_TRUE(mode.getPreviewFrame()->subviews().empty());
  ASSERT_EQ(log.posts.size(), 1u);
  // The sender has to be the mode itself, for observers that register for one particular mode.
  EXPECT_EQ(log.posts[0].sender, static_cast<const void*>(&mode));
}
