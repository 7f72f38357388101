// The preferences' Save tab (under the launcher): file name, save folder, format and quality.

#include "kit/Color.h"
#include "ui/base/FileManager.h"
#include "ui/settings/PrefsDialog.h"
#include "ui/windows/MessagePort.h"

namespace {
// The three heights come to 43, 71 and 77 points. The fixed y positions in the builders below are
// chosen within them, so a change here calls for a look there.
constexpr double kSaveNameHeight = 5 + 4 + 26 + 8;
constexpr double kSavePathHeight = 5 + 4 + 20 + 34 + 8;
constexpr double kSaveFormatHeight = 5 + 4 + 2 * 30 + 8;

// The first `limit` UTF-16 units of a UTF-8 text, never splitting a character (a pair that
// would be cut is left out whole).
std::string saveCutToUnits(const std::string& text, std::size_t limit, std::size_t* units) {
  // count runs in UTF-16 units and i in UTF-8 bytes; both advance by whole characters, which is
  // what keeps a character from being split.
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the sequence. This relies on i standing at the start of a
    // character, which holds for well-formed UTF-8. Only four-byte sequences need a surrogate
    // pair: 0xC3 starts two bytes worth one unit, 0xF0 starts four bytes worth two.
    const std::size_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    const std::size_t need = bytes == 4 ? 2 : 1;
    // With a limit of 2, a letter followed by a four-byte character stops here at 1 + 2 = 3, so
    // only the letter is returned and count stays 1.
    if (count + need > limit) break;
    count += need;
    i += bytes;
  }
  if (units) *units = count;
  // A last sequence that lacks some of its bytes can push i past the end, so the length is held to
  // the size of the text.
  return text.substr(0, std::min(i, text.size()));
}

// Reuses the cutting loop with the largest possible limit, which no text reaches, and keeps only
// the unit count. A letter plus a four-byte character gives 3, although it takes five bytes.
std::size_t saveUtf16Length(const std::string& text) {
  std::size_t units = 0;
  saveCutToUnits(text, static_cast<std::size_t>(-1), &units);
  return units;
}
}  // namespace

// The builders must come first, because the groups and observers below use the views and controls
// they create. The handlers write to mTempPrefs; setDataToSaveView brings the record back into the
// controls.
void Quirel_PrefsDialog::createSaveView() {
  mTabView->setSaveTabViewLabel(text("PVTO_SAVE_SETTING", "PictavoTrivo"));
  createSaveView_FileName();
  createSaveView_SavePath();
  createSaveView_FileFormat();

  addGroupToTab(Quirel_CTRLS_PREFTabView::kSave, mFileNameView.get());
  addGroupToTab(Quirel_CTRLS_PREFTabView::kSave, mFilePathView.get());
  addGroupToTab(Quirel_CTRLS_PREFTabView::kSave, mFileFormatView.get());

  observe("PrefSaveDirBrowsPost", mSaveFileBtn->getPushBT(), [this] { SaveDirBrowsOpen(); });
  observeDown("BUTTON_DOWN", mSaveFileBtn->getPushBT());
  observe(Quirel_CTRLS_PREFFileFormatPopup::kChangePost, mFileFormatTitlePopup->getPopupBT(),
          [this] { FileFormatChange(); });
  observeDown("POPUP_DOWN", mFileFormatTitlePopup->getPopupBT());
  observe(Quirel_CTRLS_PREFQualityPopup::kChangePost, mQualityTitlePopup->getPopupBT(), [this] { QualityChange(); });
  observeDown("POPUP_DOWN", mQualityTitlePopup->getPopupBT());
  // The name field goes through fieldAction because FileNameChange can refuse an entry and reports
  // this through its bool result.
  observe(Quirel_CTRLS_PREFFileNameTextF::kChangePost, mFilenameTextF->getTitle(),
          [this] { fieldAction(&Quirel_PrefsDialog::FileNameChange); });
}

void Quirel_PrefsDialog::createSaveView_FileName() {
  mFileNameView = makeGroup(mFileNameSep, kSaveNameHeight);
  mFileNameTitle = std::make_unique<Quirel_CTRLS_PREFFileNameTitle>();
  mFileNameTitle->setTitle(text("PVTO_FILE_NAME", "PictavoTrivo"), 15, 12, 90, 18);
  mFilenameTextF = std::make_unique<Quirel_CTRLS_PREFFileNameTextF>();
  mFilenameTextF->setText("", 110, 10, 200, 22);
  mFilenameTextF->setDelegate(this);
  mFileNameView->addSubview(mFileNameTitle->getTitle());
  mFileNameView->addSubview(mFilenameTextF->getTitle());
}

void Quirel_PrefsDialog::createSaveView_SavePath() {
  mFilePathView = makeGroup(mFilePathSep, kSavePathHeight);
  mFilePathTitle = std::make_unique<Quirel_CTRLS_PREFText>();
  // 71 - 29 puts the caption at y = 42, above the folder field, which spans 12 to 34.
  placeText(mFilePathView.get(), *mFilePathTitle, text("PVTO_SAVE_IN", "PictavoTrivo"), 15, kSavePathHeight - 29, 300);
  mSaveFileTxtF = std::make_unique<Quirel_CTRLS_PREFSaveDirTextF>();
  mSaveFileTxtF->setTextFRect(15, 12, 200, 22);
  mSaveFileTxtF->getTextF()->setDrawsBackground(true);
  mSaveFileTxtF->getTextF()->setBackgroundColor(kit::Color::controlHighlight());
  mFilePathView->addSubview(mSaveFileTxtF->getTextF());
  mSaveFileBtn = std::make_unique<Quirel_CTRLS_PushButton>();
  placeButton(mFilePathView.get(), *mSaveFileBtn, text("IDC_PGPREF_REFERENCE_STR"), 7, 80);
  mSaveFileBtn->setPushBTActionPostNtf("PrefSaveDirBrowsPost");
}

void Quirel_PrefsDialog::createSaveView_FileFormat() {
  mFileFormatView = makeGroup(mFileFormatSep, kSaveFormatHeight);
  mFileFormatTitlePopup = std::make_unique<Quirel_CTRLS_PREFFileFormatPopup>();
  mFileFormatTitlePopup->setTitleTxtTitle(text("PVTO_FILE_TYPE", "PictavoTrivo"));
  mFileFormatTitlePopup->setTitleTxtRect(15, 42, 110, 18);
  mFileFormatTitlePopup->setPopupBTRect(130, 38, 160, 26);
  // The order fixes the stored index: JPEG is 0 and TIFF is 1. showQualityPopup's callers depend
  // on these numbers.
  mFileFormatTitlePopup->addPopupItem(text("PVTO_POPUP_JPEG", "PictavoTrivo"));
  mFileFormatTitlePopup->addPopupItem(text("PVTO_POPUP_TIFF", "PictavoTrivo"));
  mQualityTitlePopup = std::make_unique<Quirel_CTRLS_PREFQualityPopup>();
  mQualityTitlePopup->setTitleTxtTitle(text("PVTO_IMAGE_QUALITY", "PictavoTrivo"));
  mQualityTitlePopup->setTitleTxtRect(15, 12, 110, 18);
  mQualityTitlePopup->setPopupBTRect(130, 8, 160, 26);
  for (const char* key : {"PVTO_IMAGE_QUALITY_LOW", "PVTO_IMAGE_QUALITY_NORMAL", "PVTO_IMAGE_QUALITY_HIGH"})
    mQualityTitlePopup->addPopupItem(text(key, "PictavoTrivo"));
  // Index 1, the normal quality, is only a starting value; setDataToSaveView replaces it with the
  // stored one.
  mQualityTitlePopup->select(1);
  for (Quirel_CTRLS_PREFPopup* p :
       std::initializer_list<Quirel_CTRLS_PREFPopup*>{mFileFormatTitlePopup.get(), mQualityTitlePopup.get()}) {
    mFileFormatView->addSubview(p->getTitleTxt());
    mFileFormatView->addSubview(p->getPopupBT());
  }
}

void Quirel_PrefsDialog::setDataToSaveView() {
  // A missing path and an empty one both give an empty field. The last slash is dropped only from
  // the text shown, while the record keeps its path.
  if (const auto path = mTempPrefs->getSavePath(); path && !path->empty())
    mSaveFileTxtF->setStringValue(shownPath(deleteLastSlashAtPath(*path), false));
  else
    mSaveFileTxtF->setStringValue(std::string());
  mFilenameTextF->setStringValue(mTempPrefs->getSaveName().value_or(""));
  mFileFormatTitlePopup->select(mTempPrefs->getFileFormat());
  // Quality is hidden for index 1, TIFF. For the two formats offered this agrees with the test for
  // 0 in FileFormatChange.
  showQualityPopup(mTempPrefs->getFileFormat() != 1);
  mQualityTitlePopup->select(mTempPrefs->getFileCompression());
  setEnabledToolTipsSaveView();
}

// The caption is blanked and the pop-up itself hidden. The stored quality is not touched, so it
// survives a switch to TIFF and back.
void Quirel_PrefsDialog::showQualityPopup(bool show) {
  mQualityTitlePopup->setTitleTxtTitle(show ? text("PVTO_IMAGE_QUALITY", "PictavoTrivo") : std::string());
  mQualityTitlePopup->setHidden(!show);
}

void Quirel_PrefsDialog::setEnabledToolTipsSaveView() {
  kit::TextField* name = mFilenameTextF->getTitle();
  setTip(name, name->isEnabled(), text("PVTO_FILE_NAME_TT", "PictavoTrivo"));
  if (mSaveFileTxtF && mSaveFileBtn) {
    setTip(mSaveFileTxtF->getTextF(), mSaveFileTxtF->getTextF()->isEnabled(), text("PVTO_SAVE_IN_TT", "PictavoTrivo"));
    setTip(mSaveFileBtn->getPushBT(), mSaveFileBtn->getPushBT()->isEnabled(), text("PVTO_SAVE_IN_TT", "PictavoTrivo"));
  }
  setTip(mFileFormatTitlePopup->getPopupBT(), mFileFormatTitlePopup->isEnabled(), text("PVTO_FILE_TYPE_TT", "PictavoTrivo"));
  setTip(mQualityTitlePopup->getPopupBT(), mQualityTitlePopup->isEnabled(), text("PVTO_IMAGE_QUALITY_TT", "PictavoTrivo"));
}

// Stacking comes first because the controls are then fitted to the resulting group width. The
// heights and y positions set by the builders are kept.
void Quirel_PrefsDialog::setFrameSaveView() {
  stackGroups(Quirel_CTRLS_PREFTabView::kSave, {{mFileNameView.get(), mFileNameSep.get()},
                                                {mFilePathView.get(), mFilePathSep.get()},
                                                {mFileFormatView.get(), mFileFormatSep.get()}});
  const double width = mFileNameView->frame().size.width;
  const fnd::Rect nameRect = mFilenameTextF->getTextFRect();
  // The field keeps its left edge and ends 20 points before the right one: at a width of 400 and x
  // = 110 it becomes 270 wide.
  mFilenameTextF->setTextFRect(nameRect.origin.x, nameRect.origin.y, width - 20 - nameRect.origin.x, nameRect.size.height);
  const fnd::Rect button = mSaveFileBtn->getPushBTRect();
  const double buttonX = width - 20 - button.size.width;
  mSaveFileBtn->setPushBTRect(buttonX, button.origin.y, button.size.width, button.size.height);
  const fnd::Rect folder = mSaveFileTxtF->getTextFRect();
  // The folder field fills the space up to 10 points before the button, so buttonX must be known
  // first. At a width of 400 an 80-point button starts at 300, and a field at x = 15 becomes 275
  // wide.
  mSaveFileTxtF->setTextFRect(folder.origin.x, folder.origin.y, buttonX - 10 - folder.origin.x, folder.size.height);
  // The two pop-ups share the larger left edge and the larger width.
  const fnd::Rect a = mFileFormatTitlePopup->getPopupBTRect();
  const fnd::Rect b = mQualityTitlePopup->getPopupBTRect();
  const double left = std::max(a.origin.x, b.origin.x);
  const double popupWidth = std::max(a.size.width, b.size.width);
  mFileFormatTitlePopup->setPopupBTRect(left, a.origin.y, popupWidth, a.size.height);
  mQualityTitlePopup->setPopupBTRect(left, b.origin.y, popupWidth, b.size.height);
}

// Checks a typed name and returns false when it was refused, after showing a message and calling
// refuseClose. An empty name or one with a leading dot puts the stored name back; one that is too
// long is shortened instead.
bool Quirel_PrefsDialog::FileNameChange() {
  if (!mTempPrefs) return true;
  const std::string stored = mTempPrefs->getSaveName().value_or("");
  const std::string typed = mFilenameTextF->getStringValue();
  // An unchanged name needs no further check, but an empty one goes on to be refused even if the
  // stored name is empty too.
  if (typed == stored && !typed.empty()) return true;
  // Refusal is the starting assumption, and only the branch that accepts the name clears it.
  bool rejected = true;
  if (typed.empty()) {
    Quirel_MessagePort::show(10011, 0, 0, 0);
    mFilenameTextF->setStringValue(stored);
  } else if (typed.front() == '.') {
    Quirel_MessagePort::show(10005, 0, 0, 0);
    mFilenameTextF->setStringValue(stored);
  } else if (saveUtf16Length(typed) <= static_cast<std::size_t>(kMaxSaveNameLength)) {
    mCanClose = true;
    mTempPrefs->setSaveName(typed);
    rejected = false;
  } else {
    Quirel_MessagePort::show(10012, "%d", fnd::Array{fnd::Value(kMaxSaveNameLength)});
    std::string cut = saveCutToUnits(typed, kMaxSaveNameLength, nullptr);
    // size() counts bytes here, so a cut that leaves nothing or a single byte is dropped in favour
    // of the stored name.
    if (cut.size() < 2) cut = stored;
    mFilenameTextF->setStringValue(cut);
    // The shortened name is stored as well as shown, although this attempt still returns false. If
    // the user leaves it as it is, the next call finds it equal to the stored name and accepts it.
    mTempPrefs->setSaveName(cut);
  }
  if (!rejected) return true;
  bringToFront();
  refuseClose();
  return false;
}

void Quirel_PrefsDialog::FileFormatChange() {
  if (!mTempPrefs) return;
  // The quality follows the chosen format by its index (0 is JPEG), whatever its title reads.
  const int index = mFileFormatTitlePopup->selected();
  showQualityPopup(index == 0);
  mTempPrefs->setFileFormat(index);
}

void Quirel_PrefsDialog::QualityChange() {
  // The stored number is the item's index: 0 for low, 1 for normal and 2 for high.
  if (mTempPrefs) mTempPrefs->setFileCompression(mQualityTitlePopup->selected());
}
