/*
 * Builds and feeds the window in which the user manages named scan favourites, one list per kind
 * of image source. The constructor reads the lists from disk and the setters store the opener's
 * state; setImageSource has to come before createFavoriteDialog, because currentList picks the
 * list from it. Button clicks and selection changes arrive as notifications that registerObservers
 * ties to handlers, while the table pulls its rows through the data source methods. Edits change
 * only the lists in memory until a save writes them.
 */
#include "kit/Event.h"
#include "ui/settings/FavoriteDialog.h"

#include <algorithm>

#include "foundation/StringFormat.h"
#include "kit/Font.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/controls/CTRLS_FAVSetNameTextF.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/CTRLS_ScrollView.h"
#include "ui/controls/CTRLS_Separator.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/StringField.h"
#include "ui/controls/TableView.h"
#include "ui/model/FavoriteSetting.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/settings/FavoriteDlgWindow.h"

namespace {

// Shared by createFavoriteDialog and the two window delegate methods, so the level they restore is
// the one the window started with.
constexpr int kFavoriteDialogLevel = 11;

}  // namespace

// The crops, preferences and scanner record are held as raw pointers and must outlive the dialog.
// No window exists yet: the control members stay null until createFavoriteDialog runs.
Quirel_FavoriteDialog::Quirel_FavoriteDialog(const CropList* cropList, const Quirel_CropInfo* templateCrop,
                                             const Quirel_PreferenceInfo* preferenceInfo,
                                             const std::string& settingFilePath, std::vector<std::string> defaultNames,
                                             const Quirel_UIScannerInfo* scannerInfo)
    : mCropList(cropList),
      mTemplateCrop(templateCrop),
      mPreferenceInfo(preferenceInfo),
      mScannerInfo(scannerInfo),
      mSettingFolder(settingFilePath),
      mFavoriteFilePath(Quirel_FavoriteFile::filePath(settingFilePath)),
      mDefaultNames(std::move(defaultNames)),
      mClock(Quirel_NamedListRules::systemClock()) {
  // Has to precede the localized call below, which without mLSobj would only return the key and
  // leave mEmSpace empty.
  mLSobj = std::make_unique<Quirel_PVLocalizedString>(Quirel_PVLocalizedBundle::askWindowController(this));
  Quirel_FavoriteFile::Contents file = Quirel_FavoriteFile::read(settingFilePath);
  mLists = std::move(file.lists);
  mOtherEntries = std::move(file.others);
  mFileUnreadable = file.unreadable;
  const std::string em = localized("IDMAC_EM_SIZE_SPACE");
  // localized answers with the key itself when there is no translation. That answer must not reach
  // the name rules as if it were a blank, so it becomes an empty string.
  mEmSpace = em == "IDMAC_EM_SIZE_SPACE" ? std::string() : em;
}

Quirel_FavoriteDialog::~Quirel_FavoriteDialog() {
  // The observers capture this, so their tokens go before the controls are taken apart. The null
  // checks that follow cover a dialog whose createFavoriteDialog was never called.
  mTokens.clear();
  if (mFavSetListView) mFavSetListView->setDataSource(nullptr);
  if (mFavSetNameTxtF) mFavSetNameTxtF->setDelegate(nullptr);
  if (mWindow) {
    // The delegate is cleared before the window is hidden, so hiding it cannot call back into a
    // half-destroyed dialog.
    mWindow->setDelegate(nullptr);
    mWindow->orderOut();
  }
}

std::string Quirel_FavoriteDialog::localized(const std::string& key, const std::string& table) const {
  return mLSobj ? mLSobj->ls_localizedStringForKey(key, table).value_or(key) : key;
}

// --- the opener's setters

void Quirel_FavoriteDialog::setToneSetting(int number, const std::optional<std::string>& name) {
  // The number is always replaced, but a null name keeps the earlier one. fillEntry records the
  // pair only when the number is not 0.
  mToneSettingNo = number;
  if (name) mToneSettingName = name;
}

void Quirel_FavoriteDialog::setShowSaveMsg(bool show, bool thumbnailMode) {
  // confirmSaveNotice reads both: the first decides whether the notice appears, the second which
  // of its two messages is used.
  mShowSaveMsg = show;
  mThumbnailMode = thumbnailMode;
}

void Quirel_FavoriteDialog::setMessageState_BookCorrect(bool bookCorrect, bool clearThumbnail, bool scan100MBOver,
                                                        bool scan48or16Bit, bool saveToneSetting, bool changeTab,
                                                        bool multiPDFScanEnd, bool colorModeAndDataFormat) {
  // Marks the flags below as supplied by the opener. Without it fillEntry leaves an entry's
  // message flags alone.
  mSaveMessageState = true;
  mMsg_BookCorrect = bookCorrect;
  mMsg_ClearThumbnail = clearThumbnail;
  mMsg_100MBOverScan = scan100MBOver;
  mMsg_48or16BitScan = scan48or16Bit;
  mMsg_SaveToneSetting = saveToneSetting;
  mMsg_ChangeTab = changeTab;
  mMsg_MultiPDFScanEnd = multiPDFScanEnd;
  mMsg_ColorModeAndDataFormat = colorModeAndDataFormat;
}

void Quirel_FavoriteDialog::setOutputSizeName(const std::optional<std::string>& name, const OutputSizeLength& width,
                                              const OutputSizeLength& height, bool rotated) {
  // Returning here also leaves mSaveOutputSizeName as it was, so a null name neither records a
  // size nor withdraws one given earlier.
  if (!name) return;
  mOutputSizeName = name;
  mOutputSizeWidth = width;
  mOutputSizeHeight = height;
  mOutputSizeRotated = rotated;
  mSaveOutputSizeName = true;
}

// --- building

void Quirel_FavoriteDialog::createFavoriteDialog() {
  // The window comes first because buildControls adds its views to the content view. Each call
  // builds a new window and new controls.
  mWindow = std::make_unique<Quirel_FavoriteDlgWindow>(fnd::Rect(0, 0, 450, 285), kit::kTitledWindowMask);
  mWindow->setLevel(kFavoriteDialogLevel);
  mWindow->setDelegate(this);
  mWindow->setTitle(localized("IDD_FAVORITE_SETTING_STR"));
  buildControls();

  mFavSetListView->reloadData();
  Quirel_FavoriteFile::List* current = currentList();
  // Reading entry 9 relies on isFull being true for no list shorter than ten. With ten entries the
  // rows run from 0 to 9, so the last one is selected.
  if (current && Quirel_NamedListRules::isFull(current->size())) {
    // A full list opens on its tenth entry, ready to be overwritten or deleted.
    mFavSetNameTxtF->setStringValue((*current)[9]->getName().value_or(""));
    mFavSetListView->selectRow(9, false);
    mFavSetListView->setAllowsEmptySelection(false);
    mDeleteBtn->setEnabled(true);
  }
  // canAdd reads the name field, so this follows the step above that may have changed its text.
  mAddBtn->setEnabled(canAdd());
  setColumnWidth();
  // After the column width: a wide name adds the horizontal scroller, which may cover the row.
  if (mFavSetListView->selectedRow() >= 0) mFavSetListView->scrollRowToVisible(mFavSetListView->selectedRow());
  // Registered after the selection above, so FavoriteListSelect does not handle that change; the
  // full-list branch therefore fills the name field and enables Delete itself.
  registerObservers();
  setEnabledToolTips();
}

// Lays out fixed frames measured from the bottom left: the label at y 245 sits above the field,
// which spans 218 to 240, and Save and Cancel at y 12 form the bottom row.
void Quirel_FavoriteDialog::buildControls() {
  kit::View* content = mWindow->contentView();
  mSetNameTxt = Quirel_CTRLS_Base::makeLabel(true);
  mSetNameTxt->setFont(kit::Font::systemFont(13));
  mSetNameTxt->setStringValue(localized("IDC_FAV_SETTING_NAME_STR"));
  mSetNameTxt->setFrame(fnd::Rect(20, 245, 190, 17));
  content->addSubview(mSetNameTxt.get());

  mFavSetNameTxtF = std::make_unique<Quirel_CTRLS_FAVSetNameTextF>();
  mFavSetNameTxtF->setTextFRect(20, 218, 190, 22);
  // The same limit that controlTextDidEndEditing applies when editing ends.
  mFavSetNameTxtF->setStringFormat(static_cast<int>(Quirel_NamedListRules::kMaxNameLength));
  mFavSetNameTxtF->setStringValue(localized("IDS_CUSTOM_ENTRYNAME"));
  mFavSetNameTxtF->setDelegate(this);
  content->addSubview(mFavSetNameTxtF->getTextF());

  // The post name given to each button must match the one registerObservers listens for, or a
  // click would reach no handler.
  auto makeButton = [&](const char* key, const char* post, double x, double y) {
    return Quirel_CTRLS_PushButton::makeDialogButton(content, localized(key), post, x, y);
  };
  mAddBtn = makeButton("IDC_OUTPUT_ADD_BTN_STR", "FavoriteAddPost", 15, 176);
  mDeleteBtn = makeButton("IDC_OUTPUT_DELETE_BTN_STR", "FavoriteDeletePost", 115, 176);
  mDeleteBtn->setEnabled(false);

  // The member is assigned before endDialogList receives this as the data source, because the data
  // source methods compare the asking table with the one in mFavSetListView.
  mFavSetListView = std::make_unique<Quirel_CTRLS_ScrollView>(225, 62, 210, 178);
  mFavSetListView->endDialogList(content, localized("IDC_FAV_SETTING_LIST_STR"), fnd::Rect(225, 245, 210, 17), this);

  mSep = std::make_unique<Quirel_CTRLS_Separator>();
  mSep->setRect(15, 50, 420, 5);
  content->addSubview(mSep->getSeparator());
  mSaveBtn = makeButton("IDC_OUTPUT_SAVE_BTN_STR", "FavoriteSavePost", 240, 12);
  // Nothing has changed yet. Save is enabled once an entry is stored or deleted.
  mSaveBtn->setEnabled(false);
  mCancelBtn = makeButton("IDMAC_CANCEL_BTN", "FavoriteCancelPost", 340, 12);
  // Escape cancels, as in every dialog of the desktop.
  mCancelBtn->getPushBT()->setKeyEquivalent(std::string(1, kit::keys::kEscape));
}

// Filters on the sender as well as the name, so a post of the same name from another object is
// ignored. The token is kept in mTokens for as long as the handler may run.
void Quirel_FavoriteDialog::observe(const std::string& name, const void* sender,
                                    void (Quirel_FavoriteDialog::*handler)()) {
  mTokens.push_back(fnd::NotificationCenter::defaultCenter().observe(
      name, sender, [this, handler](const fnd::Notification&) { (this->*handler)(); }));
}

// Needs the finished controls, since their addresses serve as senders. A second call would add to
// mTokens and make each handler run twice per click.
void Quirel_FavoriteDialog::registerObservers() {
  observe("FavoriteAddPost", mAddBtn->getPushBT(), &Quirel_FavoriteDialog::AddBtnOn);
  observe("FavoriteDeletePost", mDeleteBtn->getPushBT(), &Quirel_FavoriteDialog::DeleteBtnOn);
  observe("FavoriteSavePost", mSaveBtn->getPushBT(), &Quirel_FavoriteDialog::SaveClose);
  observe("FavoriteCancelPost", mCancelBtn->getPushBT(), &Quirel_FavoriteDialog::CancelClose);
  observe(kit::TableView::kSelectionDidChangeNotification, mFavSetListView->getTableView(),
          &Quirel_FavoriteDialog::FavoriteListSelect);
}

void Quirel_FavoriteDialog::setInitSetting() {
  const Quirel_FavoriteFile::List* current = currentList();
  // A full list keeps the tenth entry's name that createFavoriteDialog put in the field. Before
  // that call the field is null and nothing happens.
  if (mFavSetNameTxtF && !(current && Quirel_NamedListRules::isFull(current->size()))) setDefaultValue();
}

void Quirel_FavoriteDialog::showFavoriteDialog() {
  if (!mWindow) return;
  // The setters may have run since the window was built, so the tips are brought up to date before
  // it appears.
  setEnabledToolTips();
  mWindow->center();
  mWindow->makeKeyAndOrderFront();
  mWindow->makeFirstResponder(mFavSetNameTxtF->getTextF());
}

void Quirel_FavoriteDialog::closeFavoriteDialog() {
  if (!mWindow) return;
  // The flag is set first so that it is already in place while close runs.
  mWindow->setCloseFlg(true);
  mWindow->close();
}

void Quirel_FavoriteDialog::setDefaultValue() {
  const std::string base = localized("IDS_CUSTOM_ENTRYNAME");
  // A candidate counts as taken when findByName finds it, so case is ignored. With no current list
  // nothing is taken.
  mFavSetNameTxtF->setStringValue(Quirel_NamedListRules::defaultName(
      base, [this](const std::string& candidate) { return findByName(candidate) >= 0; }));
}

void Quirel_FavoriteDialog::setColumnWidth() {
  const Quirel_FavoriteFile::List* current = currentList();
  const bool v1700 = mScannerInfo && mScannerInfo->isVer1700Later();
  // The names are measured in the table's font for the later scanners and in the name field's font
  // otherwise; the same flag goes to columnWidth. No scanner record counts as not later.
  const kit::Font font = v1700 ? mFavSetListView->getTableView()->font() : mFavSetNameTxtF->getTextF()->font();
  std::vector<double> widths;
  if (current) {
    for (const auto& entry : *current) widths.push_back(font.widthOfString(entry->getName().value_or("")));
  }
  if (kit::TableColumn* c = mFavSetListView->getTableView()->tableColumnWithIdentifier("column1"))
    c->width = Quirel_NamedListRules::columnWidth(widths, v1700);
  // Lays the table out again, as the width was written straight into the column.
  mFavSetListView->getTableView()->tile();
}

// Call after each change to a control's enabled state. A disabled control loses its tip; an
// enabled one gets a text only if it has none. The controls must exist, since only the view is
// tested for null, not the wrapper around it.
void Quirel_FavoriteDialog::setEnabledToolTips() {
  auto tip = [this](kit::View* view, bool enabled, const char* key) {
    if (!view) return;
    if (!enabled) {
      view->setToolTip(std::string());
    } else if (view->toolTip().empty()) {
      view->setToolTip(localized(key, "ToolTips"));
    }
  };
  tip(mFavSetNameTxtF->getTextF(), mFavSetNameTxtF->getTextF()->isEnabled(), "IDC_FAV_SETTINGNAME_EDIT");
  tip(mFavSetListView->getTableView(), mFavSetListView->getTableView()->isEnabled(), "IDC_FAV_FAVORITE_LIST");
  tip(mAddBtn->getPushBT(), mAddBtn->getPushBT()->isEnabled(), "IDC_FAV_ADD_BTN");
  tip(mDeleteBtn->getPushBT(), mDeleteBtn->getPushBT()->isEnabled(), "IDC_FAV_DELETE_BTN");
  tip(mSaveBtn->getPushBT(), mSaveBtn->getPushBT()->isEnabled(), "IDC_FAV_SAVE_BTN");
  tip(mCancelBtn->getPushBT(), mCancelBtn->getPushBT()->isEnabled(), "IDC_FAV_CANCEL_BTN");
}

void Quirel_FavoriteDialog::focusNameField() {
  if (mWindow) mWindow->makeFirstResponder(mFavSetNameTxtF->getTextF());
  setEnabledToolTips();
}

// --- lists

Quirel_FavoriteFile::List* Quirel_FavoriteDialog::currentList() {
  // Looked up on each call, so a changed image source takes effect at once. Callers must handle
  // null.
  const int which = Quirel_FavoriteFile::listOfSource(mImageSource);
  return which < 0 ? nullptr : &mLists[static_cast<std::size_t>(which)];
}

int Quirel_FavoriteDialog::findByName(const std::string& name) {
  const Quirel_FavoriteFile::List* current = currentList();
  if (!current) return -1;
  // The position returned is also the table row. Unnamed entries never match, and a stored "Photo"
  // at position 0 answers 0 for "photo".
  for (std::size_t i = 0; i < current->size(); ++i) {
    const std::optional<std::string> stored = (*current)[i]->getName();
    if (stored && fnd::equalsIgnoringCase(*stored, name)) return static_cast<int>(i);
  }
  return -1;
}

// Add needs a list to add to and a name with something in it besides blanks.
bool Quirel_FavoriteDialog::canAdd() {
  return currentList() && Quirel_NamedListRules::hasNonBlank(mFavSetNameTxtF->getStringValue(), mEmSpace);
}

int Quirel_FavoriteDialog::createIndex() const {
  // An index must be free in all three lists, not just the current one, so that mLastAddIndex
  // identifies a single entry whatever its source.
  return Quirel_NamedListRules::createIndex(mClock, [this](int index) {
    for (const Quirel_FavoriteFile::List& list : mLists)
      for (const auto& entry : list)
        if (entry->getIndex() == index) return true;
    return false;
  });
}

int Quirel_FavoriteDialog::numberOfRowsInTableView(kit::TableView& table) {
  const Quirel_FavoriteFile::List* current = currentList();
  // A source without a list shows as an empty table.
  if (!mFavSetListView || &table != mFavSetListView->getTableView() || !current) return 0;
  return static_cast<int>(current->size());
}

fnd::Value Quirel_FavoriteDialog::objectValueForTableColumn(kit::TableView& table, const kit::TableColumn* column,
                                                           int row) {
  const Quirel_FavoriteFile::List* current = currentList();
  if (!mFavSetListView || &table != mFavSetListView->getTableView() || !current) return {};
  // The negative test comes before the cast, which would turn -1 into a huge unsigned number.
  if (!column || column->identifier != "column1" || row < 0 || static_cast<std::size_t>(row) >= current->size())
    return {};
  return fnd::Value((*current)[static_cast<std::size_t>(row)]->getName().value_or(""));
}

// --- window delegate

void Quirel_FavoriteDialog::windowDidBecomeKey(kit::Window& window) {
  // Puts the level back if something changed it; the comparison avoids setting it again when it is
  // already right.
  if (window.level() != kFavoriteDialogLevel) window.setLevel(kFavoriteDialogLevel);
}

void Quirel_FavoriteDialog::windowDidUpdate(kit::Window& window) {
  if (window.level() != kFavoriteDialogLevel) window.setLevel(kFavoriteDialogLevel);
}
