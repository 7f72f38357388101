/*
 * Fills the menus of the scanner window's advanced mode, stacks its rows and boxes, and sets its
 * tooltips. Menu contents come from a parameters dictionary, with built-in lists for several keys
 * that are absent, filtered by what the scanner offers; saved favourites and tone settings are
 * read from files. setExtendItem runs the menu steps in a fixed order, because the favourites
 * depend on the sources. setFrameExtendItem then places everything, letting the smaller
 * setFrameIn... methods size a box before its height is used. Coordinates grow upwards here, so a
 * list of rows laid out from zero starts with the lowest one.
 */
#include <algorithm>
#include <cstdio>

#include "kit/ScrollView.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/IconBezelButton.h"
#include "ui/controls/IconBezelCGButton.h"
#include "ui/controls/IconOnOffButton.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NoFocusPopUpButton.h"
#include "ui/controls/NoFocusStepper.h"
#include "ui/controls/NoFocusTabView.h"
#include "ui/controls/NumberField.h"
#include "ui/model/FavoriteSetting.h"
#include "ui/model/OutputSize.h"
#include "ui/model/SettingsListFile.h"
#include "ui/model/ToneSetting.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/advanced/ExtendModeControls.h"

namespace {

// The vertical room a box leaves above and below its rows: kit's boxes have no content margins
// to ask, so the usual 5 stands for them.
constexpr double kLayBoxMargin = 5;

// The format must take exactly one int. A result longer than 63 characters is cut to fit the
// buffer, so resource keys built this way have to stay short.
std::string layFormat(const char* format, int n) {
  char text[64];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// Null goes in and null comes out, so lookups can be chained without a check between them: a
// missing parent, a missing key and a value of another type all end as null.
const fnd::Dictionary* layDictionary(const fnd::Dictionary* d, std::string_view key) {
  if (!d) return nullptr;
  const fnd::Value* v = d->find(key);
  return v && v->isDictionary() ? &v->toDictionary() : nullptr;
}

// The numbers of a "MenuItem" array; an element that is no number is skipped. Null when the
// key is missing or holds no array.
std::optional<std::vector<int>> layNumbers(const fnd::Value* v) {
  // The two results differ for the callers: nullopt makes value_or use its fallback list, while an
  // empty array is kept as it is and gives a menu without entries.
  if (!v || !v->isArray()) return std::nullopt;
  std::vector<int> numbers;
  for (const fnd::Value& e : v->toArray()) {
    if (e.isNumber()) numbers.push_back(static_cast<int>(e.toInteger()));
  }
  return numbers;
}

// Reads entry[key]["MenuItem"]. A missing key and a "MenuItem" that is not an array both give
// nullopt, which callers turn into a fallback through value_or.
std::optional<std::vector<int>> layMenuItems(const fnd::Dictionary* entry, std::string_view key) {
  const fnd::Dictionary* d = layDictionary(entry, key);
  return d ? layNumbers(d->find("MenuItem")) : std::nullopt;
}

// A missing view counts as zero high, so sums over optional views need no checks of their own.
double layHeight(const kit::View* v) { return v ? v->frame().size.height : 0; }

// Moves the view's lower edge only; x and size stay as they were. As y grows upwards, a larger
// value puts the view higher in its parent.
void laySetY(kit::View* v, double y) {
  if (!v) return;
  fnd::Rect r = v->frame();
  r.origin.y = y;
  v->setFrame(r);
}

// The origin stays put, so the view grows or shrinks at its upper edge; callers that need the top
// fixed have to set y afterwards.
void laySetHeight(kit::View* v, double h) {
  if (!v) return;
  fnd::Rect r = v->frame();
  r.size.height = h;
  v->setFrame(r);
}

// A view that was never created counts as hidden, so the layout loops pass over it and leave no
// gap.
bool layShown(const kit::View* v) { return v && !v->isHidden(); }

// A tooltip that follows the control's enabling: set once while enabled (every time when
// `anew`), removed while disabled (its words still name the control for a screen reader).
void layTip(kit::Control* control, const std::string& tip, bool anew) {
  if (!control) return;
  if (!control->isEnabled()) {
    control->setHiddenToolTip(tip);
  } else if (anew || control->toolTip().empty()) {
    control->setToolTip(tip);
  }
}

// Decides whether a favourite saved for one source is listed while another is selected. Sources 1
// and 3 accept each other, as do 2 and 4, and 0 matches only itself. A favourite for 3 is thus
// listed at current source 1 but not at 2. Favourites for 5 and above pass here whatever the
// current source is, and the caller's offersImageSource check then decides.
bool laySourceFits(int favouriteSource, int current) {
  if (favouriteSource > 4) return true;
  if (favouriteSource == 0) return current == 0;
  if (favouriteSource == 1 || favouriteSource == 3) return current == 1 || current == 3;
  return current == 2 || current == 4;
}

}  // namespace

// Entry point for filling the controls. The input and output steps also choose which of their
// lists is shown first, and setDefaultSetting runs once the menus hold their items.
void Quirel_ExtendMode::setExtendItem(const fnd::Dictionary* parameters, bool connectFAU) {
  // The favourites follow the sources: the source menu first.
  setExtendItem_InputSettings(parameters, connectFAU);
  setMenuItem_FavoritePopupBT();
  setExtendItem_OutputSettings(parameters);
  setExtendItem_ImageSettings(parameters);
  // Any colour mode other than 0 and 6 gives the same list here, namely the tone settings saved
  // for modes other than 0.
  setMenuItem_ToneCurvePopupBT(3);
  setDefaultSetting(parameters);
  initModelessDialogs();
}

void Quirel_ExtendMode::setExtendItem_InputSettings(const fnd::Dictionary* p, bool connectFAU) {
  // This one check stands for the whole group: the paper, film, colour and unit pop-ups are used
  // below without a test, so they must exist whenever mImgSrcPopup does.
  if (!mImgSrcPopup) return;
  // Image source.
  mImgSrcPopup->removeAllPopupItems();
  if (const fnd::Dictionary* source = layDictionary(p, "ImageSource")) {
    if (const fnd::Value* key = source->find("TitleKey"); key && key->isString()) {
      mImgSrcPopup->setTitleTxtTitle(uiText(key->toString()));
      const double width = mImgSrcPopup->getTitleTxt()->cellSize().width;
      // A long translated title pushes the pop-up to the right and narrows it, keeping the right
      // edge at 310. A title 170 wide puts the pop-up at x 170 with a width of 140; up to 148 the
      // existing frames are kept.
      if (width > 148) {
        mImgSrcPopup->setTitleTxtRect(0, 6, width, 17);
        mImgSrcPopup->setPopupBTRect(width, 0, 310 - width, 26);
      }
    }
    // Both flags are false without scanner information, so sources 5 and 6 are then left out.
    const bool feeder = mScannerInfo && mScannerInfo->isADF();
    const bool twoSided = feeder && mScannerInfo->isTwoSidedADF();
    for (int n : layNumbers(source->find("MenuItem")).value_or(std::vector<int>{})) {
      // Only the seven sources exist, and only those the scanner has: film sources need the
      // adapter, the feeder a feeder, two-sided feeding one that turns the pages.
      if (n < 0 || n >= kImageSourceCount) continue;
      if (n >= 1 && n <= 4 && !connectFAU) continue;
      if ((n == 5 && !feeder) || (n == 6 && !twoSided)) continue;
      // The number serves twice: it completes the title key, so 3 becomes EIMS_1200_3, and it is
      // stored as the item's own number, by which the choice is known whatever its place in the
      // menu.
      mImgSrcPopup->addPopupItemWithTitle(uiText(layFormat("EIMS_1200_%d", n)), n);
    }
  }
  // Paper size.
  const char* paperFormat = ver(&Quirel_UIScannerInfo::isVer1600Later)   ? "PAPERSIZE_1600_%d"
                            : ver(&Quirel_UIScannerInfo::isVer1500Later) ? "PAPERSIZE_1500_%d"
                            : ver(&Quirel_UIScannerInfo::isVer1300Later) ? "PAPERSIZE_1300_%d"
                                                                         : "PAPERSIZE_%d";
  mPaperSizePopup->removeAllPopupItems();
  const fnd::Dictionary* paper = layDictionary(p, "PaperSize");
  // Unlike the other rows, "MenuItem" is a dictionary here, with one array for the platen and one
  // for the feeder, so layMenuItems would find nothing in it.
  const fnd::Dictionary* paperItems = layDictionary(paper, "MenuItem");
  // The built-in table is used only when the whole dictionary is absent. If it is there but lacks
  // "Normal" or "ADF", that one list stays empty.
  if (paperItems) {
    for (int n : layNumbers(paperItems->find("Normal")).value_or(std::vector<int>{}))
      mPaperSizePopup->addPopupItemWithTitle(uiText(layFormat(paperFormat, n)), n, false);
    for (int n : layNumbers(paperItems->find("ADF")).value_or(std::vector<int>{}))
      mPaperSizePopup->addPopupItemWithTitle(uiText(layFormat(paperFormat, n)), n, true);
  } else {
    // One row of the built-in paper table; adf tells which of the pop-up's two lists the item
    // belongs to.
    struct Item {
      const char* key;
      int number;
      bool adf;
    };
    // The order is the menu order. Numbers 10, 16 and 17 occur twice on purpose, once per list, so
    // number and adf flag together identify an entry.
    static constexpr Item kFallback[] = {
        {"IDS_SIM_SIZE_B_CARD", 1, false},        {"IDS_SIM_SIZE_L_LANDSCAPE", 3, false},
        {"IDS_SIM_SIZE_L_PORTRAIT", 2, false},    {"IDMAC_4x6", 4, false},
        {"IDMAC_6x4", 5, false},                  {"IDS_PAPERNAME_POSTCARD_L", 7, false},
        {"IDS_PAPERNAME_POSTCARD_P", 6, false},   {"IDS_SIM_SIZE_LL_LANDSCAPE", 9, false},
        {"IDS_SIM_SIZE_LL_PORTRAIT", 8, false},   {"IDS_PAPERNAME_A5_LANDSCAPE", 15, false},
        {"IDS_PAPERNAME_A5_PORTRAIT", 14, false}, {"IDS_SIM_SIZE_B5", 16, false},
        {"IDS_SIM_SIZE_A4", 10, false},           {"IDS_SIM_SIZE_LETTER", 17, false},
        {"IDS_PAPERNAME_FULL_PLATEN", 0, false},  {"IDS_SIM_SIZE_A5", 13, true},
        {"IDS_SIM_SIZE_B5", 16, true},            {"IDS_SIM_SIZE_LETTER", 17, true},
        {"IDS_SIM_SIZE_A4", 10, true},            {"IDS_SIM_SIZE_LEAGAL", 20, true},
    };
    for (const Item& i : kFallback) mPaperSizePopup->addPopupItemWithTitle(uiText(i.key), i.number, i.adf);
  }
  // Needs both lists complete, since it picks the platen list as the one to show.
  mPaperSizePopup->setPlatenMenu();
  // Film size.
  mFilmSizePopup->removeAllPopupItems();
  // Film sizes share the number range and the title format of the paper sizes: with the plain
  // format, the fallback number 21 looks up PAPERSIZE_21.
  for (int n : layMenuItems(p, "FilmSize").value_or(std::vector<int>{21, 22}))
    mFilmSizePopup->addPopupItemWithTitle(uiText(layFormat(paperFormat, n)), n);
  // Colour mode: 16-bit grey only for film; black and white and the document modes only for the platen.
  mColorModePopup->removeAllPopupItems();
  for (int n : layMenuItems(p, "ColorMode").value_or(std::vector<int>{})) {
    const std::string title = uiText(layFormat("ECOM%d", n));
    // The last argument chooses the list: false for the platen, true for film. Mode 3 passes both
    // tests and is added twice, mode 2 goes only to film, and modes 0, 5 and 6 only to the platen.
    if (n != 2) mColorModePopup->addPopupItemWithTitle(title, n, false);
    if (n != 0 && n != 5 && n != 6) mColorModePopup->addPopupItemWithTitle(title, n, true);
  }
  mColorModePopup->setPlatenModeMenu(false);
  // Unit.
  mUnitPopup->removeAllPopupItems();
  const char* unitFormat = ver(&Quirel_UIScannerInfo::isVer1300Later) ? "UNT_1300_%d" : "UNT%d";
  // There is no built-in list for units: without the key the menu stays empty.
  for (int n : layMenuItems(p, "Unit").value_or(std::vector<int>{}))
    mUnitPopup->addPopupItemWithTitle(uiText(layFormat(unitFormat, n)), n);
}

void Quirel_ExtendMode::setExtendItem_OutputSettings(const fnd::Dictionary* p) {
  // mResComboBox stands for the output controls in the same way as mImgSrcPopup does for the input
  // ones.
  if (!mResComboBox) return;
  const fnd::Dictionary* res = layDictionary(p, "OutputResolution");
  const fnd::Value* max = res ? res->find("MaxValue") : nullptr;
  // The limit falls back to 1200 when the entry, its "MaxValue" or a numeric type is missing.
  mResComboBox->setPlatenMaxResolusion(max && max->isNumber() ? static_cast<int>(max->toInteger()) : 1200);
  mResComboBox->setVerion12MFP(ver(&Quirel_UIScannerInfo::isMFP) && ver(&Quirel_UIScannerInfo::isVer1200Later));
  mResComboBox->setUnitString(uiText("IDC_DPI_LABEL_STR").c_str());
  if (res) {
    const fnd::Value* items = res->find("MenuItem");
    // "MenuItem" comes in two shapes. An array is one list for all modes; a dictionary holds a
    // list per mode. layNumbers returns nullopt for a dictionary, which is what leads on to the
    // second branch.
    if (auto all = layNumbers(items)) {
      mResComboBox->setAllMenuNumList(*all);
    } else if (items && items->isDictionary()) {
      const fnd::Dictionary& lists = items->toDictionary();
      // Only lists that are present are handed over; for an absent one the combo box keeps what it
      // had.
      if (auto l = layNumbers(lists.find("Platen"))) mResComboBox->setPlatenMenuNumList(*l);
      if (auto l = layNumbers(lists.find("MultiCrop"))) mResComboBox->setMultiCropMenuNumList(*l);
      if (auto l = layNumbers(lists.find("Film"))) mResComboBox->setFilmMenuNumList(*l);
      if (auto l = layNumbers(lists.find("ADF"))) mResComboBox->setADFMenuNumList(*l);
    }
  }
  // Comes after the lists are set, so that the platen menu is built from the new numbers.
  mResComboBox->setPlatenModeMenu();
  setMenuItem_OutputSizePopupBT();
}

void Quirel_ExtendMode::setExtendItem_ImageSettings(const fnd::Dictionary* p) {
  if (!mAutoTonePopup) return;
  // Auto tone: off and on in both menus, shared data in the data-persistence menu only.
  mAutoTonePopup->removeAllPopupItems();
  // Adds one entry to one of the two menus, persistence being true for the data-persistence menu.
  // Any number other than 0 and 1 gets the shared-data title, so callers have to pass nothing else
  // but 5.
  auto autoTone = [&](int n, bool persistence) {
    const char* key = n == 0 ? "IDS_ADV_FLAG_OFF" : n == 1 ? "IDS_ADV_FLAG_ON" : "IDMAC_ADV_TONE_SHARE";
    mAutoTonePopup->addPopupItemWithTitle(uiText(key), n, persistence);
  };
  // Numbers other than 0, 1 and 5 are dropped. The menus keep the order of the array, as entries
  // are added while it is read.
  if (auto items = layMenuItems(p, "ISAutoTone")) {
    for (int n : *items) {
      if (n == 0 || n == 1) {
        autoTone(n, false);
        autoTone(n, true);
      } else if (n == 5) {
        autoTone(n, true);
      }
    }
  } else {
    // The calls for the two menus are interleaved, but each menu keeps its own order: the
    // data-persistence menu reads 5, 1, 0 and the normal one 1, 0.
    autoTone(5, true);
    autoTone(1, true);
    autoTone(1, false);
    autoTone(0, true);
    autoTone(0, false);
  }
  mAutoTonePopup->setNormalMenu();

  // Colour adjustment, one list per kind of source.
  static constexpr const char* kAdjustKeys[] = {"IDS_ADV_FLAG_NONE", "IDS_ADV_FLAG_AUTO", "IDS_ADV_FLAG_PHOTO",
                                                "IDS_ADV_FLAG_DOCUMENT", "IDS_ADV_FLAG_MAGAZINE",
                                                "IDS_ADV_FLAG_NEWSPAPER"};
  mColorAdjustPopup->removeAllPopupItems();
  const fnd::Dictionary* adjust = layDictionary(p, "ISImageAdjustment");
  const char* modes[] = {"Platen", "Film", "ADF"};
  // The position in modes is also the mode number given to the pop-up: 0 platen, 1 film, 2 feeder.
  // Reordering the names would file the lists under the wrong source.
  for (int mode = 0; mode < 3; ++mode) {
    for (int n : layMenuItems(adjust, modes[mode]).value_or(std::vector<int>{})) {
      // The range test guards the index into kAdjustKeys, which has six titles, and must grow
      // along with that table.
      if (n >= 0 && n <= 5) mColorAdjustPopup->addPopupItemWithTitle(uiText(kAdjustKeys[n]), n, mode);
    }
  }
  mColorAdjustPopup->setMenuAtMode(0);

  // The other rows: a table of titles by number and a fallback order.
  auto fill = [&](Quirel_CTRLS_PopupButton* popup, const char* key, const std::vector<std::pair<int, std::string>>& titles,
                  const std::vector<int>& fallback) {
    // Rows whose pop-up was not created are passed over, so the calls below need no checks.
    if (!popup) return;
    popup->removeAllPopupItems();
    // The parameters decide order and selection, the titles table only the wording. A number
    // without a title is dropped: a copy gamma list of 4, 3, 0 shows 4 and 0. The fallback applies
    // only when the array is missing, not when it is empty.
    for (int n : layMenuItems(p, key).value_or(fallback)) {
      for (const auto& [number, title] : titles) {
        if (number == n) {
          popup->addPopupItemWithTitle(uiText(title), n);
          break;
        }
      }
    }
  };
  // Changes only the wording of copy gamma item 0; its number stays the same.
  const bool racs2 = mScannerInfo && mScannerInfo->useRACS2();
  fill(mCopyGammaPopup.get(), "ISCopyGamma",
       {{0, racs2 ? "IDS_ADV_FLAG_OFF" : "IDS_ADV_FLAG_NONE"}, {1, "IDS_ADV_FLAG_ON"}, {2, "IDS_INFO_COPY1"},
        {4, "IDS_INFO_COPY2"}},
       {4, 2, 0});
  const std::vector<std::pair<int, std::string>> onOff = {{0, "IDS_ADV_FLAG_OFF"}, {1, "IDS_ADV_FLAG_ON"}};
  fill(mUnsharpPopup.get(), "ISUnsharpMask", onOff, {1, 0});
  fill(mDescreenPopup.get(), "ISDescreen", onOff, {1, 0});
  fill(mHighQualityPopup.get(), "ISHighQuality", onOff, {1, 0});
  fill(mCalibrationPopup.get(), "ISCalbEveryTime", onOff, {1, 0});
  // Level 1 has no title, so a 1 in the parameters adds no entry to the six correction rows that
  // share this table.
  const std::vector<std::pair<int, std::string>> levels = {
      {0, "IDS_ADV_FLAG_NONE"}, {2, "IDS_INFO_COPY1"}, {3, "IDS_INFO_VEXA3"}, {4, "IDS_INFO_COPY2"}};
  fill(mRdcDustPopup.get(), "ISReduceDust", levels, {4, 3, 2, 0});
  fill(mRemoveDustPopup.get(), "ISRemoveDust", levels, {4, 3, 2, 0});
  fill(mReduceDustFAUPopup.get(), "ISReduceDustForFAU", levels, {4, 3, 2, 0});
  fill(mFdCorctPopup.get(), "ISFadingCorrect", levels, {4, 3, 2, 0});
  fill(mGrCorctPopup.get(), "ISGrainCorrect", levels, {4, 3, 2, 0});
  fill(mBlCorctPopup.get(), "ISLightCorrect", levels, {4, 3, 2, 0});
  fill(mBookCorctPopup.get(), "ISBookCorrect", levels, {4, 3, 2, 0});

  // The collapsible sections start closed.
  mExposureOpenBtn->setOnState(false);
  // The field can be edited only while its check box is ticked. This is set even though both are
  // hidden next, so the state is right when the section is opened.
  mExposureField->setEnabled(mExposureCbx->isChecked());
  mExposureBtns->setOnState(false);
  mExposureCbx->setHidden(true);
  mExposureField->setHidden(true);
  mExposureBtns->setHidden(true);
  // The high-quality pop-up can sit in the exposure section or in the scan settings section. It is
  // hidden along with the section that holds it, as its row is folded away too.
  if (mExposureView->hasHighQualityPopup()) mHighQualityPopup->setHidden(true);
  if (mScanSettingView) {
    mScanSettingOpenBtn->setOnState(false);
    if (mScanSettingView->hasHighQualityPopup()) mHighQualityPopup->setHidden(true);
  }
  if (mScannerInfo && mScannerInfo->calibration() && !mScannerInfo->manualCalibration() &&
      mScannerInfo->alwaysCalibration()) {
    // No calibration button: the pop-up takes its place.
    const double up = std::max(mCalibrationBtn->getPushBTRect().size.height,
                               mCalibrationBtn->getTitleTxtRect().size.height) + 4;
    // The element type is spelled out because the pop-up and its title have different pointer
    // types, from which no common list type can be deduced.
    for (kit::View* v : std::initializer_list<kit::View*>{mCalibrationPopup->getPopupBT(), mCalibrationPopup->getTitleTxt()})
      laySetY(v, v->frame().origin.y + up);
  }
  if (mCalibrationView) {
    mCalibrationOpenBtn->setOnState(false);
    mCalibrationBtn->setHidden(true);
    mCalibrationPopup->setHidden(true);
  }
}

// ---- layout ----------------------------------------------------------------------------------

void Quirel_ExtendMode::setFrameExtendItem() {
  // Works from both ends towards the middle. The favourites, input box and output box are stacked
  // down from the top, the buttons and the colour box up from the bottom, and the image settings'
  // scroll view takes what is left between them.
  if (!mExtTab || !mInputSetBox) return;
  const double top = mExtTab->extendView() ? mExtTab->extendView()->frame().size.height : 0;
  double edge = top;
  if (layShown(mFavoriteView.get())) {
    edge = top - layHeight(mFavoriteView.get());
    laySetY(mFavoriteView.get(), edge);
  }
  // Puts a title and then its box directly under the current edge and lowers the edge by both
  // heights. The box height must be final by now, so each setFrameIn... call comes just before its
  // stack call.
  auto stack = [&](Quirel_CTRLS_Box& box) {
    kit::TextField* title = box.getTitleTxt();
    edge -= layHeight(title);
    laySetY(title, edge);
    edge -= layHeight(box.getBox());
    laySetY(box.getBox(), edge);
  };
  setFrameInInputSettings();
  stack(*mInputSetBox);
  setFrameInOutputSettings();
  stack(*mOutputSetBox);

  double bottom = 0;
  // The scan buttons are not moved; their upper edge is the base for what follows. If they are
  // hidden, the preference buttons start at 0.
  if (layShown(mScanButtonView.get())) bottom = mScanButtonView->frame().origin.y + layHeight(mScanButtonView.get());
  if (layShown(mPreferenceButtonView.get())) {
    laySetY(mPreferenceButtonView.get(), bottom);
    bottom += layHeight(mPreferenceButtonView.get());
  }
  setFrameInColorSettings();
  laySetY(mToneCurveSetBox->getBox(), bottom);
  const double colourTop = bottom + layHeight(mToneCurveSetBox->getBox());
  const double titleHeight = layHeight(mScrollView->getTitleTxt());
  // What remains is shared by the scroll view and its title. With edge at 500, colourTop at 200
  // and a title 20 high, the scroll view is 280 high and the title sits at 480. Should the space
  // be too small, the height stops at 0 instead of turning negative.
  const double gap = edge - colourTop;
  fnd::Rect scroll = mScrollView->getScrollViewRect();
  scroll.origin.y = colourTop;
  scroll.size.height = std::max(0.0, gap - titleHeight);
  mScrollView->getScrollView()->setFrame(scroll);
  laySetY(mScrollView->getTitleTxt(), colourTop + scroll.size.height);
  // Must follow the new scroll view frame, because the document height is worked out from the
  // visible height.
  setFrameInImageSettings();
  // A fresh layout shows the image settings from their first row.
  if (kit::ScrollView* sv = mScrollView->getScrollView()) {
    const fnd::Rect doc = mScrollView->getViewRect();
    // With y growing upwards, the first row is at the document's upper end: a document 700 high in
    // a view of 280 is scrolled to 420. A document no taller than the view gives 0.
    sv->scrollToPoint({0, std::max(0.0, doc.size.height - scroll.size.height)});
  }
  if (mExtTab->extendView()) mExtTab->extendView()->setNeedsDisplay(true);
}

void Quirel_ExtendMode::setFrameInInputSettings() {
  if (!mInputSetBox) return;
  // Rows are placed from the bottom up, so the first in the list ends up lowest. Three shown rows
  // of 26 land at 5, 31 and 57, and the box becomes 83 + 5 = 88 high. Hidden rows take no room.
  double y = kLayBoxMargin;
  for (kit::View* row : std::initializer_list<kit::View*>{mInputWHView.get(), mColorModeView.get(), mOrientationView.get()}) {
    if (!layShown(row)) continue;
    laySetY(row, y);
    y += layHeight(row);
  }
  // Paper size and film size share one row.
  if (layShown(mPaperSizeView.get()) || layShown(mFilmSizeView.get())) {
    // Both views are placed even if only one is shown, so they can be swapped without a new
    // layout. The row's height is read from the film view in either case, which relies on the two
    // being equally high.
    laySetY(mPaperSizeView.get(), y);
    laySetY(mFilmSizeView.get(), y);
    y += layHeight(mFilmSizeView.get());
  }
  if (layShown(mImageSourceView.get())) {
    laySetY(mImageSourceView.get(), y);
    y += layHeight(mImageSourceView.get());
  }
  // Sets the height that setFrameExtendItem reads when it stacks the box.
  laySetHeight(mInputSetBox->getBox(), y + kLayBoxMargin);
}

void Quirel_ExtendMode::setFrameInOutputSettings() {
  if (!mOutputSetBox) return;
  // Same bottom-up scheme as the input box: the data size row is the lowest and the resolution row
  // the topmost of those shown.
  double y = kLayBoxMargin;
  for (kit::View* row : std::initializer_list<kit::View*>{mDataSizeView.get(), mOutputWHView.get(),
                                                          mOutputSizeView.get(), mResolutionView.get()}) {
    if (!layShown(row)) continue;
    laySetY(row, y);
    y += layHeight(row);
  }
  laySetHeight(mOutputSetBox->getBox(), y + kLayBoxMargin);
}

void Quirel_ExtendMode::setFrameInImageSettings() {
  if (!mPopupView || !mScrollView) return;
  // The order is the reverse of what the user sees: auto tone, last in the list, is the top row.
  double y = 0;
  for (kit::View* row : std::initializer_list<kit::View*>{
           mBookCorctView.get(), mBlCorctView.get(), mGrCorctView.get(), mFdCorctView.get(), mReduceDustFAUView.get(),
           mRemoveDustView.get(), mRdcDustView.get(), mDescreenView.get(), mUnsharpView.get(), mCopyGammaView.get(),
           mColorAdjustView.get(), mAutoToneView.get()}) {
    if (!layShown(row)) continue;
    laySetY(row, y);
    y += layHeight(row);
  }
  laySetHeight(mPopupView->getView(), y + 5);

  // Pairs a folding section with the button that opens it, so the same loop can serve the three of
  // them. The view may be null; the button is used only when the view exists and is not hidden.
  struct Section {
    Quirel_CTRLS_FoldingSection* view;
    Quirel_CTRLS_OpenButton* open;
  };
  const Section sections[] = {{mExposureView.get(), mExposureOpenBtn.get()},
                              {mScanSettingView.get(), mScanSettingOpenBtn.get()},
                              {mCalibrationView.get(), mCalibrationOpenBtn.get()}};
  // First pass: bring the sections to their proper heights and add them up. Positions have to wait
  // for the second pass, as they are counted down from the document height, which depends on this
  // total.
  double total = layHeight(mPopupView->getView());
  for (const Section& s : sections) {
    if (!s.view || s.view->isHidden()) continue;
    const double full = s.view->getFullHeight();
    // getCloseHeight is the part that folds away, not the height left over: a full height of 100
    // and a close height of 70 leave 30 when closed.
    const double closed = full - s.view->getCloseHeight();
    const double h = layHeight(s.view->getView());
    // The frame is touched only if the height does not match the button's state, so a section
    // already right is left alone.
    if (!s.open->isOnState() && h > closed) laySetHeight(s.view->getView(), closed);
    if (s.open->isOnState() && h < full) laySetHeight(s.view->getView(), full);
    total += layHeight(s.view->getView());
  }
  const double frameHeight = mScrollView->getScrollViewRect().size.height;
  // The document fills a view that is taller than its contents, less 2: contents of 250 in a view
  // of 300 give 298, while contents of 400 give 400 and scroll.
  const double documentHeight = frameHeight > total ? frameHeight - 2 : total;
  fnd::Rect doc = mScrollView->getViewRect();
  doc.size.height = documentHeight;
  // The document's top stays at the top of the part in view, whatever its new height.
  kit::ScrollView* scroll = mScrollView->getScrollView();
  kit::ClipView* clip = scroll ? scroll->contentView() : nullptr;
  // For example, a document 400 high in a clip view 300 high gets y -100, which puts its upper
  // edge at 300, level with the clip view's.
  if (clip) doc.origin.y = clip->frame().size.height - documentHeight;
  mScrollView->getView()->setFrame(doc);
  // Second pass: the pop-up rows go to the top of the document and the shown sections follow
  // beneath in table order. Any room left over stays at the bottom.
  double top = documentHeight - layHeight(mPopupView->getView());
  laySetY(mPopupView->getView(), top);
  for (const Section& s : sections) {
    if (!s.view || s.view->isHidden()) continue;
    top -= layHeight(s.view->getView());
    laySetY(s.view->getView(), top);
  }
  if (clip) {
    // A scroll position left from a taller document is brought back within this one.
    clip->scrollToPoint(clip->bounds().origin);
    scroll->setNeedsDisplay(true);
  }
}

void Quirel_ExtendMode::setFrameInColorSettings() {
  if (!mToneCurveSetBox) return;
  // Each entry is an x and y. Four places form the upper row at y 28 and two the lower row at y 1;
  // the pitch of 38 leaves 5 between buttons 33 wide.
  static constexpr double kSlots[][2] = {{0, 28}, {38, 28}, {76, 28}, {114, 28}, {0, 1}, {38, 1}};
  int slot = 0;
  // The order is the order of the places. There are as many buttons as places, so slot cannot run
  // past the table; another button needs another place.
  kit::View* buttons[] = {mColorBalanceBtn->getIconCGBT(), mContrastBtn->getIconCGBT(), mHistogramBtn->getIconCGBT(),
                          mToneCurveBtn->getIconCGBT(), mFinalReviewBtn->getIconCGBT(), mThresholdBtn->getIconBT()};
  for (kit::View* b : buttons) {
    if (!layShown(b)) continue;
    b->setFrame(fnd::Rect(kSlots[slot][0], kSlots[slot][1], 33, 24));
    // Only shown buttons use up a place, so the rest close up: with the histogram button hidden,
    // the tone curve button moves to x 76.
    ++slot;
  }
}

// ---- tooltips --------------------------------------------------------------------------------

void Quirel_ExtendMode::setEnabledToolTips() {
  // Has to run again whenever controls are enabled or disabled or the choices behind the texts
  // change, since the tooltips do not follow by themselves.
  if (!mImgSrcPopup) return;
  const bool ver1400 = ver(&Quirel_UIScannerInfo::isVer1400Later);
  // Without `anew`, a tip already set on an enabled control is kept. True is therefore passed just
  // where the text depends on something that changes while the window is in use.
  auto tip = [&](kit::Control* c, const char* key, bool anew = false) { layTip(c, tipText(key), anew); };
  tip(mFavoritePopup->getPopupBT(), "IDC_PGADV_FAV_CMB");
  tip(mImgSrcPopup->getPopupBT(), "IDC_SP_CMB_SOURCESELECT");
  tip(mPaperSizePopup->getPopupBT(), "IDC_PGADV_PAPERSIZE_CMB");
  tip(mFilmSizePopup->getPopupBT(),
      ver(&Quirel_UIScannerInfo::isVer1600Later) ? "IDC_PGADV_FILMSIZE_CMB" : "IDMAC_PGADV_FILMSIZE_CMB");
  tip(mOrientationBtn->getPushBT(), ver1400 ? "IDC_PGADV_OPENSIDE_BTN" : "IDMAC_ADFDLG_BTN");
  tip(mColorModePopup->getPopupBT(), "IDC_PGADV_COLOR_CMB");
  tip(mInSizeWTextF->getNumberTxtF(), "IDC_PGADV_SELECT_W_EDT");
  tip(mInSizeHTextF->getNumberTxtF(), "IDC_PGADV_SELECT_H_EDT");
  tip(mFixRatioBtn->getIconOnOffBT(), "IDC_PGADV_WHCHAIN_BTN");
  tip(mUnitPopup->getPopupBT(), "IDC_PGADV_UNITS_CMB");
  // The wording differs for multi-crop and for sources 5 and 6, so it is renewed on each call.
  tip(mResComboBox->getNumberTxtF(), mMultiCrop || mImageSource >= 5 ? "IDC_PGADV_RES_CMB_ADF" : "IDC_PGADV_RES_CMB",
      true);
  tip(mOutSizePopup->getPopupBT(), "IDC_PGADV_OUTPUTSIZE_CMB");
  tip(mOutSizeWTextF->getNumberTxtF(), "IDC_PGADV_PRINT_W_EDT");
  tip(mOutSizeHTextF->getNumberTxtF(), "IDC_PGADV_PRINT_H_EDT");
  tip(mMagnification->getNumberTxtF(), "IDC_PGADV_SCALE_EDT");
  tip(mDirectionBtn->getIconBT(),
      ver(&Quirel_UIScannerInfo::isVer1800Later) ? "IDC_PGADV_SWAPASPECT_BTN" : "IDC_SP_SWAPASPECT_BTN");
  tip(mAutoTonePopup->getPopupBT(), "IDMAC_PGADV_AUTOTONE_CMB");
  tip(mColorAdjustPopup->getPopupBT(), "IDC_PGADV_AUTOTONE_CMB");
  tip(mCopyGammaPopup->getPopupBT(), "IDC_PGADV_COPYGAMMA_CMB");
  tip(mUnsharpPopup->getPopupBT(), "IDC_PGADV_UNSHARP_CMB");
  tip(mDescreenPopup->getPopupBT(), "IDC_PGADV_DESCREEN_CMB");
  tip(mRdcDustPopup->getPopupBT(), "IDC_PGADV_REDUCEDUST_CMB");
  tip(mRemoveDustPopup->getPopupBT(), "IDC_PGADV_REMOVEDUST_CMB");
  tip(mReduceDustFAUPopup->getPopupBT(), "IDC_PGADV_REDUCEDUST_CMB");
  tip(mFdCorctPopup->getPopupBT(), "IDC_PGADV_FADINGCORRECT_CMB");
  tip(mGrCorctPopup->getPopupBT(), "IDC_PGADV_GRAINCORRECT_CMB");
  tip(mBlCorctPopup->getPopupBT(), "IDC_PGADV_BACKLIGHT_CMB");
  tip(mBookCorctPopup->getPopupBT(), "IDC_PGADV_CUBS_CMB");
  tip(mExposureOpenBtn->getPushBT(), "IDC_PGADV_AG_TONE_FOLD_BTN");
  tip(mExposureCbx->getCheckBox(), "IDC_PGADV_HAND_AG_CHK");
  tip(mExposureField->getNumberTxtF(), "IDC_PGADV_AGDATA_EDIT");
  tip(mExposureField->getStepper(), "IDC_PGADV_AGDATA_EDIT");
  tip(mExposureBtns->getApplyBT(), isThumbnailMode() ? "IDC_PGADV_SET_AUTOTONE_BTN" : "IDS_SET_AUTOTONE_ALCRP_TOOLTIP",
      true);
  tip(mExposureBtns->getResetBT(), "IDC_PGADV_RESET_AUTOTONE_BTN");
  // The controls of this section and the next are touched only when the scanner has the function,
  // so they need not exist otherwise.
  if (mScannerInfo && mScannerInfo->highQualityMode()) {
    tip(mScanSettingOpenBtn->getPushBT(), "IDMAC_PGADV_SCAN_FOLD_BTN");
    tip(mHighQualityPopup->getPopupBT(), "IDC_PGADV_HIGHMODE_CMB");
  }
  if (mScannerInfo && mScannerInfo->calibration()) {
    tip(mCalibrationOpenBtn->getPushBT(), "IDMAC_PGADV_CALIB_FOLD_BTN");
    tip(mCalibrationBtn->getPushBT(), "IDMAC_PGADV_CALIB_BTN");
    tip(mCalibrationPopup->getPopupBT(), "IDC_PGPREF_CALIB_BFR_SCAN_CMB");
  }
  tip(mColorBalanceBtn->getIconCGBT(), "IDC_PGADV_COLORBAL_BTN");
  tip(mContrastBtn->getIconCGBT(), "IDC_PGADV_BRICONT_BTN");
  tip(mHistogramBtn->getIconCGBT(), "IDC_PGADV_HISTO_BTN");
  tip(mToneCurveBtn->getIconCGBT(), "IDC_PGADV_CURVE_BTN");
  tip(mFinalReviewBtn->getIconCGBT(), "IDC_PGADV_FINALTH_BTN");
  tip(mThresholdBtn->getIconBT(), "IDC_PGADV_THRESHOLD_BTN");
  const int colourMode = mColorModePopup->getRepresentedNumber();
  // Colour modes 0 and 6 share the black-and-white wording; the text is renewed because the mode
  // can change while the pop-up stays enabled.
  tip(mToneCurvePopup->getPopupBT(),
      colourMode == 0 || colourMode == 6 ? "IDC_PGADV_IPROC_FILE_CMB_BW" : "IDC_PGADV_IPROC_FILE_CMB", true);
  tip(mToneResetBtn->getPushBT(), "IDC_PGADV_IPROC_RESET_BTN");
  // The same button zooms and undoes the zoom, so its text follows its on state.
  tip(mZoomBtn->getPushBT(), mZoomBtn->isOnState() ? "IDC_FORM_UNDO" : "IDC_PGADV_ZOOM_BTN", true);
  tip(mPrevBtn->getColorPushBT(), "IDC_SP_PREVIEW");
  tip(mScanBtn->getColorPushBT(), "IDC_MS_BTN_MULTI_SCAN");
  if (mPrefBtn) tip(mPrefBtn->getPushBT(), "IDC_MAINSHEET_PREFSET");
  if (mCloseWindowBtn) tip(mCloseWindowBtn->getPushBT(), "IDC_MAINSHEET_CLOSE");
}

// ---- favourite, output-size and tone menus -----------------------------------------------------

void Quirel_ExtendMode::setMenuItem_FavoritePopupBT() {
  if (!mFavoritePopup) return;
  // The list is rebuilt from scratch and depends on mImageSource, so it must be built again after
  // the source changes. Item numbers 0, 1 and -1 are taken by the fixed items.
  mFavoritePopup->removeAllPopupItems();
  mFavoritePopup->addPopupItemWithTitle(uiText("IDS_ADV_FAV_USER_SETTINGS"), 0);
  mFavoritePopup->addPopupItemWithTitle(uiText("IDS_ADV_FAV_DEFAULT"), 1);
  // Without a preview only the two fixed items are offered: no saved favourites, no separator and
  // no item for adding or deleting.
  if (!mHasPreview) return;
  if (mSettingFilePath) {
    const auto contents = Quirel_SettingsListFile::read(Quirel_FavoriteSetting::filePath(*mSettingFilePath));
    for (const fnd::Value& e : contents.elements) {
      if (!e.isDictionary()) continue;
      const fnd::Dictionary& d = e.toDictionary();
      const fnd::Value* index = d.find("Index");
      const fnd::Value* source = d.find("ImageSource");
      const fnd::Value* mode = d.find("ColorMode");
      // Entries that would stand for a fixed item, or name a source or mode that does not
      // exist, are not listed.
      if (!index || !index->isNumber() || !source || !source->isNumber()) continue;
      const long long i = index->toInteger(), s = source->toInteger();
      if (i == -1 || i == 0 || i == 1 || s < 0 || s > 6) continue;
      // The colour mode is optional here: an entry without one is listed, but one that is not a
      // number from 0 to 6 rules the entry out.
      if (mode && (!mode->isNumber() || mode->toInteger() < 0 || mode->toInteger() > 6)) continue;
      // Nor those of a source this scanner lacks (another scanner's feeder).
      if (!laySourceFits(static_cast<int>(s), mImageSource) || !offersImageSource(static_cast<int>(s))) continue;
      const fnd::Value* name = d.find("Name");
      // A favourite without a usable name is still listed, under an empty title, and can be told
      // apart by its index.
      mFavoritePopup->addPopupItemWithTitle(name && name->isString() ? name->toString() : std::string(),
                                            static_cast<int>(i));
    }
  }
  mFavoritePopup->addSeparatorItem();
  mFavoritePopup->addPopupItemWithTitle(uiText("IDS_ADV_FAV_ADD_DELETE"), -1);
}

void Quirel_ExtendMode::setMenuItem_OutputSizePopupBT() {
  if (!mOutSizePopup) return;
  mOutSizePopup->removeAllPopupItems();
  // Comes before the two arrays are read, so the menu shows the current sizes.
  createOutputSizeObjects();
  mOutSizePopup->addPopupItemWithTitle(uiText("IDS_SIM_SIZE_FREE"), 0);
  // Either array may be absent; its group is then empty but the separators stay. Sizes are
  // identified by their index, with 0 for the free size and -1 for the add or delete item.
  if (mPrintArray) {
    for (const auto& s : *mPrintArray) mOutSizePopup->addPopupItemWithTitle(s->getName().value_or(""), s->getIndex());
  }
  mOutSizePopup->addSeparatorItem();
  if (mDisplayArray) {
    for (const auto& s : *mDisplayArray) mOutSizePopup->addPopupItemWithTitle(s->getName().value_or(""), s->getIndex());
  }
  mOutSizePopup->addSeparatorItem();
  mOutSizePopup->addPopupItemWithTitle(uiText("IDS_ADV_FAV_ADD_DELETE"), -1);
}

void Quirel_ExtendMode::setMenuItem_ToneCurvePopupBT(int colorMode) {
  if (!mToneCurvePopup) return;
  mToneCurvePopup->removeAllPopupItems();
  mToneCurvePopup->addPopupItemWithTitle(uiText("IDS_ADV_FAV_TONE_CUSTOM"), 0);
  // Mode 6 gets no saved settings, only the fixed items, and the file is not even read.
  if (mSettingFilePath && colorMode != 6) {
    const auto contents = Quirel_SettingsListFile::read(Quirel_ToneSetting::filePath(*mSettingFilePath));
    for (const fnd::Value& e : contents.elements) {
      if (!e.isDictionary()) continue;
      const fnd::Dictionary& d = e.toDictionary();
      const fnd::Value* index = d.find("Index");
      const fnd::Value* mode = d.find("ColorMode");
      // Entries that would stand for a fixed item or name no colour mode are not listed.
      if (!index || !index->isNumber() || !mode || !mode->isNumber()) continue;
      const long long i = index->toInteger(), m = mode->toInteger();
      if (i == -1 || i == 0 || m < 0 || m > 6) continue;
      // Settings fall into two groups, mode 0 and all others, and only the group of the current
      // mode is listed. At mode 3 an entry saved for mode 1 appears and one for mode 0 does not.
      if ((colorMode == 0) != (m == 0)) continue;
      const Quirel_ToneSetting setting(d);
      mToneCurvePopup->addPopupItemWithTitle(setting.getName(), static_cast<int>(i));
    }
  }
  mToneCurvePopup->addSeparatorItem();
  mToneCurvePopup->addPopupItemWithTitle(uiText("IDS_ADV_FAV_ADD_DELETE"), -1);
}

std::vector<std::string> Quirel_ExtendMode::getDefaultFavoriteName() const {
  // The same keys, in the same order, as the fixed items of the favourites menu. A fixed item
  // added or renamed there has to be changed here as well.
  return {uiText("IDS_ADV_FAV_USER_SETTINGS"), uiText("IDS_ADV_FAV_DEFAULT"), uiText("IDS_ADV_FAV_ADD_DELETE")};
}

std::vector<std::string> Quirel_ExtendMode::getDefaultToneCurveName() const {
  // Matches the fixed items of setMenuItem_ToneCurvePopupBT and has to be kept in step with them.
  return {uiText("IDS_ADV_FAV_TONE_CUSTOM"), uiText("IDS_ADV_FAV_ADD_DELETE")};
}
