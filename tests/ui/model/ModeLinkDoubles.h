/*
 * Lets a test play a scan mode by writing public fields, which the overridden getters read again
 * on each call, so a change between two calls shows at once. Answers common to the basic and
 * advanced modes sit in a class template that derives from the link it is given; the UI-less and
 * multi-scan doubles implement their links directly. What the model sends is recorded instead:
 * paper sizes asked for, bitmaps drawn and numbers shown are appended to vectors in call order.
 * The pointer fields are only borrowed, so the test must keep those objects alive while the model
 * can reach them.
 */
#pragma once

// Test doubles of the scan modes and the progress window, as the preview model reaches them.

#include <map>
#include <thread>
#include <vector>

#include "ui/model/CropInfo.h"
#include "ui/model/ExtendModeLink.h"
#include "ui/model/MultiScanModeLink.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/ProgressWindowLink.h"
#include "ui/model/StandardModeLink.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UILessScanModeLink.h"
#include "ui/model/UIScannerInfo.h"

namespace modedoubles {

// The base-mode answers shared by the basic and advanced doubles: set the public fields.
template <class Link>
class FakeScanMode : public Link {
 public:
  // Keyed by paper entry number. An entry missing from the map answers with a default size or
  // point instead of failing the test.
  std::map<int, SSizeDouble> paperSizes;
  std::map<int, SPointDouble> paperPoints;
  bool film = false;
  Quirel_PreferenceInfo* preferences = nullptr;
  Quirel_UIScannerInfo* scanner = nullptr;
  CropList crops;
  ThumbnailList thumbnails;
  std::vector<PreviewBitmap> drawn;
  // Entries passed to getPaperSizeWH_Pixel96, in call order and with repeats; the point lookup
  // adds nothing here.
  std::vector<int> askedEntries;

  SSizeDouble getPaperSizeWH_Pixel96(int entry) override {
    // Recorded before the lookup, so a question about an entry the map lacks is noted as well.
    askedEntries.push_back(entry);
    auto it = paperSizes.find(entry);
    return it == paperSizes.end() ? SSizeDouble{} : it->second;
  }
  SPointDouble getPaperSizePoint_Pixel96(int entry) override {
    // Uses find and not the index operator, so that asking for an unknown entry does not add it to
    // the test's map.
    auto it = paperPoints.find(entry);
    return it == paperPoints.end() ? SPointDouble{} : it->second;
  }
  bool getNeedScan() override { return false; }
  bool getZoomScan() override { return false; }
  bool getHasPreview() override { return false; }
  bool isThumbnailMode() override { return false; }
  bool isMultiCropMode() override { return false; }
  bool isCalibrationEveryScan() override { return false; }
  bool isHighQualityMode() override { return false; }
  bool isFilmMode() override { return film; }
  int getADFDirection() override { return 0; }
  int getADFBinding() override { return 0; }
  const CropList& getCropList() override { return crops; }
  const ThumbnailList& getThumbnailList() override { return thumbnails; }
  Quirel_CropInfo* getTemplateCrop() override { return nullptr; }
  Quirel_PreferenceInfo* getPreferenceInfo() override { return preferences; }
  Quirel_UIScannerInfo* getScannerInfo() override { return scanner; }
  SSizeDouble getPreviewDataSize() override { return {}; }
  SSizeDouble getPreviewViewSize() override { return {}; }
  SRectDouble updateCropByResetZoomScan(Quirel_CropInfo&, double, double) override { return {}; }
  void reDrawPreview(const PreviewBitmap& bitmap) override { drawn.push_back(bitmap); }
  void setThumbnailImage(Quirel_PreviewInfo*) override {}
};

class FakeStandardMode : public FakeScanMode<StandardModeLink> {
 public:
  int imageSource = 0;
  int getImgSrcNumber() override { return imageSource; }
};

class FakeExtendMode : public FakeScanMode<ExtendModeLink> {
 public:
  int imageSource = 0;
  int colorMode = 0;
  int paperSizeNumber = 0;
  int filmSizeNumber = 0;
  int getImgSrcNumber() override { return imageSource; }
  int getColorModeNumber() override { return colorMode; }
  int getPaperSizeNumber() override { return paperSizeNumber; }
  int getFilmSizeNumber() override { return filmSizeNumber; }
  // Shares its field with getPaperSizeNumber, so in this double the selected paper and the paper
  // number cannot differ.
  int getSelectedPaperSize() override { return paperSizeNumber; }
};

class FakeUILessMode : public UILessScanModeLink {
 public:
  SRectDouble filmRect{};
  fnd::Dictionary scanDic;
  CropList crops;
  ThumbnailList thumbnails;
  // Independent of any "InputSource" entry in scanDic: getInputSource reads this field,
  // getFramesAreaRect_Pixel96 reads the dictionary. A test that needs the two to agree sets both.
  int inputSource = 0;
  Quirel_PreferenceInfo* preferences = nullptr;
  const fnd::Dictionary& getScanDic() override { return scanDic; }
  int getInputSource() override { return inputSource; }
  SRectDouble getFilmPlatenRect_Pixel96() override { return filmRect; }
  // As the mode: the platen for a request of the platen, else the film holder.
  SRectDouble platenRect{};
  SRectDouble getFramesAreaRect_Pixel96() override {
    // The key must be present as well as 0, so that a request naming no source is not taken for
    // the platen: without "InputSource" the answer is filmRect, with 0 it is platenRect, with 1 it
    // is filmRect again.
    return scanDic.contains("InputSource") && scanDic.intValue("InputSource") == 0 ? platenRect : filmRect;
  }
  const ThumbnailList& getThumbnailList() override { return thumbnails; }
  const CropList& getCropList() override { return crops; }
  Quirel_CropInfo* getTemplateCrop() override { return nullptr; }
  Quirel_PreferenceInfo* getPreferenceInfo() override { return preferences; }
  Quirel_UIScannerInfo* getScannerInfo() override { return nullptr; }
  void setThumbnailImage(Quirel_PreviewInfo*) override {}
};

class FakeMultiMode : public MultiScanModeLink {
 public:
  int imageSource = 0;
  int destination = 0;
  bool duplex = false;
  bool recommendImageSetting = false;
  Quirel_UIScannerInfo* scanner = nullptr;
  int getImgSrcNumber() override { return imageSource; }
  int getDstNumber() override { return destination; }
  bool getDuplexADF() override { return duplex; }
  bool getShowResult() override { return true; }
  bool getRecommendImageSetting() override { return recommendImageSetting; }
  Quirel_UIScannerInfo* getScannerInfo() override { return scanner; }
};

// Records what the model told it, and on which thread.
class FakeProgressWindow : public ProgressWindowLink {
 public:
  int cropNow = 0;
  std::vector<int> shown;
  // Runs parallel to shown: the thread at index i is the one that reported the number at index i.
  // Neither vector is locked, so a test reads them once the reporting thread has finished.
  std::vector<std::thread::id> threads;
  int getCropNow() override { return cropNow; }
  void setImageAdjustNum(int number) override {
    shown.push_back(number);
    threads.push_back(std::this_thread::get_id());
  }
};

}  // namespace modedoubles
