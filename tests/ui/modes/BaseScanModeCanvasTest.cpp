// Auto-tone rules of the frames and the preview canvas: size, reset, redraw and its picture.

#include <gtest/gtest.h>

#include "ModesTestSupport.h"
#include "kit/ScrollView.h"
#include "ui/controls/PreviewScrollView.h"
#include "ui/controls/PreviewView.h"
#include "ui/model/PreviewInfo.h"
#include "kit/Application.h"
#include "kit/Event.h"
#include "kit/Window.h"

using modes_test::PostLog;
using modes_test::TestScanMode;

namespace {

// A mode with a preview, one frame and a base frame for the auto-tone tests. The frame starts with
// each balance value at 1 and a threshold of 40, so a reset shows as chroma 0 and threshold 110;
// the base carries exposure value 123 to make a copy of it recognisable.
struct ToneRig {
  TestScanMode mode;
  std::shared_ptr<Quirel_PreferenceInfo> preferences = std::make_shared<Quirel_PreferenceInfo>();
  Quirel_CropInfo crop;
  Quirel_CropInfo base;
  ToneRig(bool v1500, bool eligible, bool always) {
    fnd::Dictionary flags{{"ThresholdValue", 110}};
    if (v1500) flags.set("Ver1500Later", true);
    mode.setScannerInfo(modes_test::scannerWith(flags));
    if (!eligible) preferences->setColorSetting(3, 2);
    preferences->setAlwaysAutoTone(always);
    mode.setPreferenceInfo(preferences);
    mode.mHasPreview = true;
    crop.setColorMode(3);
    crop.setColorBalance({1, 1, 1, 1});
    crop.setThreshold(40);
    base.setExposureValue(123);
  }
  bool toneWasReset() const { return crop.getColorBalance().chroma == 0; }
  // 110 is the scanner's ThresholdValue from the constructor, so a reset must put the scanner's
  // own value in place of 40.
  bool thresholdWasReset() const { return crop.getThreshold() == 110; }
};

}  // namespace

// Auto-tone values in these tables: 0 is off, 1 is on and 5 is kept, where the frame can hold a
// copy of its base. The rules have an order: a 1500+ scanner gives 1 whatever else is set, then a
// frame that is not eligible or has its exposure locked gives 0, then the always preference gives
// 1, and only after these does 1 turn into 5.
TEST(BaseScanModeCanvas, CropViewUpdateRuleMatrix) {
  struct Case {
    const char* what;
    bool v1500, eligible, locked, always;
    int before;
    bool withBase, hadCopy;
    int after;
    bool reset, copyAfter;
    int baseValueOfCopy;  // exposure value of the copy when one is expected
  };
  const Case cases[] = {
      {"1500+: always on", true, false, true, false, 0, false, false, 1, false, false, 0},
      {"1500+ keeps nothing", true, true, false, true, 5, true, true, 1, false, false, 0},
      {"not eligible", false, false, false, true, 1, true, true, 0, false, false, 0},
      {"exposure locked", false, true, true, true, 1, true, false, 0, false, false, 0},
      {"always", false, true, false, true, 0, true, false, 1, true, false, 0},
      {"on becomes kept, copy of the base", false, true, false, false, 1, true, false, 5, false, true, 123},
      {"kept keeps its first copy", false, true, false, false, 5, true, true, 5, false, true, 7},
      {"on without a base", false, true, false, false, 1, false, false, 5, false, false, 0},
      {"off stays off", false, true, false, false, 0, true, true, 0, false, false, 0},
  };
  for (const Case& c : cases) {
    ToneRig rig(c.v1500, c.eligible, c.always);
    rig.crop.setExposure(c.locked);
    rig.crop.setAutoTone(c.before);
    if (c.hadCopy) {
      Quirel_CropInfo first;
      // 7 differs from the base's 123, so the exposure value of the copy tells whether the first
      // copy survived or a new one was taken.
      first.setExposureValue(7);
      rig.crop.setBaseCropOfDataPersistence(&first);
    }
    PostLog log({kResetRetainNumberPost});
    rig.mode.updateAutoToneByCropViewUpdate(rig.crop, c.withBase ? &rig.base : nullptr);
    EXPECT_EQ(rig.crop.getAutoTone(), c.after) << c.what;
    EXPECT_EQ(rig.toneWasReset(), c.reset) << c.what;
    EXPECT_FALSE(rig.thresholdWasReset()) << c.what;
    Quirel_CropInfo* copy = rig.crop.getBaseCropOfDataPersistence();
    EXPECT_EQ(copy != nullptr, c.copyAfter) << c.what;
    if (copy) {
      EXPECT_EQ(copy->getExposureValue(), c.baseValueOfCopy) << c.what;
    }
    // The invariant: a value other than 5 drops the copy, and only a dropped copy is told.
    EXPECT_EQ(log.posts.size(), c.hadCopy && c.after != 5 ? 1u : 0u) << c.what;
  }
}

// With a preview this rig would go from 5 to 1, as in the 1500+ row above; without one the rule
// leaves the frame alone.
TEST(BaseScanModeCanvas, CropViewUpdateBeforeAnyPreviewChangesNothing) {
  ToneRig rig(true, true, true);
  rig.mode.mHasPreview = false;
  rig.crop.setAutoTone(5);
  rig.mode.updateAutoToneByCropViewUpdate(rig.crop, &rig.base);
  EXPECT_EQ(rig.crop.getAutoTone(), 5);
}

// The same three values under the other events, on a scanner without the 1500+ flag. Resets of the
// colour balance and of the threshold are expected separately, because a copied exposure can reset
// the first and keep the second.
TEST(BaseScanModeCanvas, AutoToneRulesOfTheOtherChanges) {
  enum Op { PreviewUpdate, PreviewUpdateKeep, ColorMode, SetOff, SetKept, SetOn, Manual, AllExposure, Zoom, Clear };
  struct Case {
    const char* what;
    Op op;
    bool eligible, locked, always;
    int before;
    int after;
    bool reset, thresholdReset;
  };
  // Turning on by hand resets even without the always preference, while manual exposure switched
  // off brings auto tone back without a reset. A zoom scan turns 1 into 5 for an eligible frame
  // and leaves an ineligible one at 1.
  const Case cases[] = {
      {"preview: not eligible", PreviewUpdate, false, false, true, 1, 0, true, true},
      {"preview: not eligible, keep tone", PreviewUpdateKeep, false, false, true, 1, 0, false, false},
      {"preview: locked", PreviewUpdate, true, true, true, 1, 0, false, false},
      {"preview: always", PreviewUpdate, true, false, true, 0, 1, true, true},
      {"preview: always, keep tone", PreviewUpdateKeep, true, false, true, 0, 1, false, false},
      {"preview: not always", PreviewUpdate, true, false, false, 5, 0, false, false},
      {"colour mode, always", ColorMode, true, false, true, 0, 1, true, true},
      {"colour mode resets also when off", ColorMode, true, false, false, 1, 0, true, true},
      {"by hand 0", SetOff, true, false, true, 1, 0, false, false},
      {"by hand 5", SetKept, true, false, true, 1, 5, false, false},
      {"by hand 1", SetOn, true, false, false, 0, 1, true, true},
      {"manual exposure on", Manual, true, true, true, 1, 0, false, false},
      {"manual exposure off, always", Manual, true, false, true, 0, 1, false, false},
      {"manual exposure off, not always", Manual, true, false, false, 5, 5, false, false},
      {"all exposure from a manual source", AllExposure, true, true, true, 1, 0, false, false},
      {"all exposure, always", AllExposure, true, false, true, 0, 1, true, false},
      {"all exposure, not always", AllExposure, false, false, true, 5, 5, false, false},
      {"zoom scan of an off frame", Zoom, true, false, false, 0, 0, false, false},
      {"zoom scan of an on frame", Zoom, true, false, false, 1, 5, false, false},
      {"zoom scan, not eligible", Zoom, false, false, false, 1, 1, false, false},
      {"clear preview", Clear, true, false, true, 5, 0, true, true},
  };
  for (const Case& c : cases) {
    ToneRig rig(false, c.eligible, c.always);
    rig.crop.setExposure(c.locked);
    rig.crop.setAutoTone(c.before);
    Quirel_CropInfo source;
    source.setExposure(c.locked);
    switch (c.op) {
      case PreviewUpdate: rig.mode.updateAutoToneByPreviewUpdate(rig.crop); break;
      // The second argument keeps the tone: auto tone still changes, but colour balance and
      // threshold stay.
      case PreviewUpdateKeep: rig.mode.updateAutoToneByPreviewUpdate(rig.crop, true); break;
      case ColorMode: rig.mode.updateAutoToneByChangeColorMode(rig.crop); break;
      case SetOff: rig.mode.updateAutoToneByChangeAutoTone(0, rig.crop); break;
      case SetKept: rig.mode.updateAutoToneByChangeAutoTone(5, rig.crop); break;
      case SetOn: rig.mode.updateAutoToneByChangeAutoTone(1, rig.crop); break;
      case Manual: rig.mode.updateAutoToneByChangeManualExposure(rig.crop); break;
      case AllExposure: rig.mode.updateAutoToneByChangeAllExposure(rig.crop, source); break;
      case Zoom: rig.mode.updateAutoToneByZoomScan(rig.crop); break;
      case Clear: rig.mode.updateAutoToneByClearPreview(rig.crop); break;
    }
    EXPECT_EQ(rig.crop.getAutoTone(), c.after) << c.what;
    EXPECT_EQ(rig.toneWasReset(), c.reset) << c.what;
    EXPECT_EQ(rig.thresholdWasReset(), c.thresholdReset) << c.what;
    // The copy holds the state from before the frame changed to 5, which is why it still reads 1.
    if (c.op == Zoom && c.after == 5) {
      ASSERT_NE(rig.crop.getBaseCropOfDataPersistence(), nullptr);
      EXPECT_EQ(rig.crop.getBaseCropOfDataPersistence()->getAutoTone(), 1);  // a copy of the frame itself
    }
    if (c.after != 5) {
      EXPECT_EQ(rig.crop.getBaseCropOfDataPersistence(), nullptr) << c.what;
    }
  }
}

// The area of 640 x 480 leaves 440 of height for the picture, so 2550 x 3508 becomes 440 * 2550 /
// 3508 = 319.8, rounded to 320, by 440. Frames and template are given this same view size, and the
// frame's view is placed in proportion to it.
TEST(BaseScanModeCanvas, ResizeFitsTheVisiblePreviewAndCentresTheScrollView) {
  TestScanMode mode;
  mode.buildPreviewArea(640, 480);
  mode.mTemplateCrop = std::make_shared<Quirel_CropInfo>();
  Quirel_CropInfo* crop = mode.createCropWithView(fnd::Rect());
  crop->setVisiblePreviewSize_Pixel96({2550, 3508});
  // The frame starts at a tenth of the preview and covers a fifth of it each way, so in a 320 x
  // 440 view it lands at x = 32 with a height of 88.
  crop->setInputRect_Pixel96({{255, 350.8}, {510, 701.6}});
  mode.mPreview->setVisiblePreviewSize_Pixel96({2550, 3508});

  mode.resizePreviewSize(1.0);
  EXPECT_EQ(mode.mPreview->getImageViewRect(), fnd::Rect(0, 0, 320, 440));
  // Centred: (640 - 320) / 2 = 160 and (480 - 440) / 2 = 20, each less 1, with 3 added to the
  // picture's width and height.
  EXPECT_EQ(mode.mPreview->getScrollViewRect(), fnd::Rect(159, 19, 323, 443));
  EXPECT_FALSE(mode.mPreview->getScrollView()->hasVerticalScroller());
  EXPECT_FALSE(mode.mPreview->getScrollView()->hasHorizontalScroller());
  EXPECT_EQ(crop->getPreviewViewSize(), (fnd::Size{320, 440}));
  EXPECT_EQ(mode.mTemplateCrop->getPreviewViewSize(), (fnd::Size{320, 440}));
  const fnd::Rect view = crop->getCropView()->frame();
  EXPECT_NEAR(view.origin.x, 32, 1e-9);
  EXPECT_NEAR(view.size.height, 88, 1e-9);
  EXPECT_EQ(mode.getPreviewViewSize().width, 320);

  // At zoom 2 the picture outgrows the area, so the scroll view stays at 600 x 440, plus one each
  // way, and both scrollers appear.
  mode.resizePreviewSize(2.0);
  EXPECT_EQ(mode.mPreview->getImageViewRect(), fnd::Rect(0, 0, 640, 880));
  EXPECT_EQ(mode.mPreview->getScrollViewRect(), fnd::Rect(20, 20, 601, 441));
  EXPECT_TRUE(mode.mPreview->getScrollView()->hasVerticalScroller());
  EXPECT_TRUE(mode.mPreview->getScrollView()->hasHorizontalScroller());
}

TEST(BaseScanModeCanvas, ResetClearsThePreviewAndSaysSoOnlyWhenOneExisted) {
  // A centre of the mode's own: every post of the reset goes through it.
  fnd::NotificationCenter center;
  TestScanMode mode(center);
  // Only its address matters: it is the sender expected on the post to the scanner.
  int controller = 0;
  mode.setUIMObject(&controller);
  mode.buildPreviewArea(640, 480);
  mode.mTemplateCrop = std::make_shared<Quirel_CropInfo>();
  Quirel_CropInfo* crop = mode.createCropWithView(fnd::Rect());
  mode.mPreview->setImage(kit::Image::fromRGB(std::vector<std::uint8_t>(12, 200).data(), 2, 2));
  const std::vector<std::string> names = {Quirel_PostNotification::kOverrideNotification, "removeThumbnailImagePost"};

  {  // No preview yet: nothing is said.
    PostLog log(names, center);
    // Clearing is asked for while mHasPreview is still false: the picture goes, but no post is
    // sent.
    mode.resetPreview({2550, 3508}, true, false);
    EXPECT_TRUE(log.posts.empty());
    EXPECT_FALSE(mode.mPreview->getImageView()->getPreviewImage().has_value());
  }
  {  // Clear NO keeps picture and flags, but zoom, turn, mirror and tool go back.
    mode.mPreview->setImage(kit::Image::fromRGB(std::vector<std::uint8_t>(12, 200).data(), 2, 2));
    mode.mHasPreview = true;
    mode.mZoomRate = 2;
    mode.mRotation = 3;
    mode.mMirror = true;
    mode.mToolMode = 2;
    mode.mZoomScan = true;
    PostLog log(names, center);
    // The second argument asks to clear and the third hides the frames: here the frame ends
    // hidden, and the next reset, with false, shows it again.
    mode.resetPreview({1000, 2000}, false, true);
    EXPECT_TRUE(log.posts.empty());
    EXPECT_TRUE(mode.getHasPreview());
    EXPECT_TRUE(mode.mPreview->getImageView()->getPreviewImage().has_value());
    EXPECT_EQ(mode.mZoomRate, 0);
    EXPECT_EQ(mode.getRotation(), 0);
    EXPECT_FALSE(mode.getMirror());
    EXPECT_EQ(mode.mToolMode, 0);
    EXPECT_FALSE(mode.getZoomScan());
    EXPECT_TRUE(crop->isHidden());
    EXPECT_DOUBLE_EQ(crop->getPreviewSize_Pixel96().height, 2000);
    EXPECT_DOUBLE_EQ(mode.mPreview->getVisiblePreviewSize_Pixel96().width, 1000);
    EXPECT_EQ(mode.mPreview->getImageViewRect(), fnd::Rect(0, 0, 220, 440));
  }
  {  // A thumbnail preview: the model drops the thumbnails' pictures, the scanner clears.
    mode.mScanMode = 1;
    mode.mThumbnailCount = 3;
    mode.mEnableThumbnailBtn = false;
    PostLog log(names, center);
    mode.resetPreview({1000, 2000}, true, false);
    // The order counts: the thumbnails' pictures are dropped before the scanner is told. The
    // second post goes out under kOverrideNotification, and the log lists it by the name it
    // carries.
    ASSERT_EQ(log.names(), (std::vector<std::string>{"removeThumbnailImagePost", "Clear_Preview"}));
    EXPECT_EQ(log.posts[1].sender, &controller);
    EXPECT_EQ(mode.getThumbnailCount(), 0);
    EXPECT_FALSE(mode.getHasPreview());
    EXPECT_TRUE(mode.getEnableThumbnailBtn());
    EXPECT_FALSE(crop->isHidden());
  }
}

// A picture comes back only with the preview flag set, both sides positive and at least width *
// height * 3 bytes held, so that reading the pixels cannot run past the buffer.
TEST(BaseScanModeCanvas, PreviewPictureNeedsAPositiveSizeAndEveryByteOfIt) {
  TestScanMode mode;
  Quirel_PreviewInfo model;
  mode.mHasPreview = true;
  EXPECT_FALSE(mode.getPreviewImage(&model).has_value());  // no pixels, zero size
  model.setWholeSize(4, 3);
  model.setOriginalPixel24(std::make_unique<std::uint8_t[]>(4 * 3 * 3));
  auto image = mode.getPreviewImage(&model);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->size(), (fnd::Size{4, 3}));
  // The size grew after the pixels came: they no longer cover it.
  model.setWholeSize(5, 3);
  EXPECT_FALSE(mode.getPreviewImage(&model).has_value());
  // A negative height makes the byte count negative, which a signed comparison with the 36 bytes
  // held would let through; the sign matters on its own.
  model.setWholeSize(4, -3);
  EXPECT_FALSE(mode.getPreviewImage(&model).has_value());
  model.setWholeSize(4, 3);
  mode.mHasPreview = false;
  EXPECT_FALSE(mode.getPreviewImage(&model).has_value());
}

TEST(BaseScanModeCanvas, RedrawShowsThePictureTurnedAndTheAreaFollowsTheView) {
  TestScanMode mode;
  mode.buildPreviewArea(640, 480);
  mode.mTemplateCrop = std::make_shared<Quirel_CropInfo>();
  // The reset comes before the turn is set, since it puts the rotation back to 0.
  mode.resetPreview({2550, 3508}, false, false);
  mode.mRotation = 1;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(4 * 3 * 3, 77);
  mode.reDrawPreview(PreviewBitmap{4, 3, bytes});
  const Quirel_PreviewView* view = mode.mPreview->getImageView();
  ASSERT_TRUE(view->getPreviewImage().has_value());
  EXPECT_EQ(view->getPreviewImage()->size(), (fnd::Size{4, 3}));
  // Turn 1 reaches the view as 90 degrees; the picture keeps its 4 x 3 size because the turn is
  // held by the view.
  EXPECT_EQ(view->rotation(), 90);
  EXPECT_TRUE(mode.getPreviewImage().has_value());
  // Too few bytes for the size: the picture is left as it was.
  mode.reDrawPreview(PreviewBitmap{5, 3, bytes});
  EXPECT_EQ(mode.mPreview->getImageView()->getPreviewImage()->size(), (fnd::Size{4, 3}));

  // The area: the preview outside the thumbnail views, the thumbnails inside them.
  mode.mRotation = 0;
  mode.mPreview->setVisiblePreviewSize_Pixel96({1000, 2000});
  mode.updatePreviewArea();
  EXPECT_EQ(mode.mPreview->getImageViewRect(), fnd::Rect(0, 0, 220, 440));
  mode.mScanMode = 3;
  // This size would give a wide image view if it were used, so the old 220 x 440 shows that a
  // thumbnail view skips the preview's own layout.
  mode.mPreview->setVisiblePreviewSize_Pixel96({2000, 1000});
  mode.mThumbnailCount = 1;
  mode.createThumbnailWithIndex(0, std::nullopt, {{0, 0}, {300, 400}}, false);
  // The frame is emptied first, so the expected rectangle can come only from updatePreviewArea.
  dynamic_cast<kit::View*>(mode.mThumbnailList[0]->getFrameView())->setFrame(fnd::Rect());
  mode.updatePreviewArea();
  EXPECT_EQ(mode.mPreview->getImageViewRect(), fnd::Rect(0, 0, 220, 440));  // untouched
  EXPECT_EQ(dynamic_cast<kit::View*>(mode.mThumbnailList[0]->getFrameView())->frame(), mode.makeThumbnailRect(0, 1));
}

TEST(BaseScanModeCanvas, TheMouseIsInThePreviewOnlyOverItsVisibleImage) {
  TestScanMode mode;
  mode.buildPreviewArea(640, 480);
  mode.mTemplateCrop = std::make_shared<Quirel_CropInfo>();
  mode.resetPreview({2550, 3508}, false, false);
  EXPECT_FALSE(mode.isEnteredInPreview());  // no window: the view is on none
  kit::Window window(fnd::Rect(0, 0, 640, 480), kit::kTitledWindowMask);
  window.contentView()->addSubview(mode.mPreviewFrame->getFrameView());
  kit::Application& app = kit::Application::shared();
  const fnd::Point origin = window.frame().origin;
  // The image view is 320 x 440 at (160, 20) of the window.
  app.postEvent(kit::Event::mouseEvent(kit::EventType::MouseMoved, {300, 200}, 0, &window));
  // The posted move takes effect when the queue is dispatched, so the mouse position is read only
  // after this.
  app.dispatchQueuedEvents();
  const fnd::Point inside = app.mouseLocation();
  // The event is in window coordinates and mouseLocation in screen coordinates, so the window's
  // origin is taken off; a difference of one unit is allowed.
  EXPECT_NEAR(inside.x - origin.x, 300, 1);
  EXPECT_TRUE(mode.isEnteredInPreview());
  // The same height as before, but x = 20 lies left of the image, which starts at 160.
  app.postEvent(kit::Event::mouseEvent(kit::EventType::MouseMoved, {20, 200}, 0, &window));
  app.dispatchQueuedEvents();
  EXPECT_FALSE(mode.isEnteredInPreview());
}
