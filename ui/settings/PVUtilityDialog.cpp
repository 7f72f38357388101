/*
 * Builds and runs a modal dialog for one of two device settings, chosen by the setting type at
 * construction. The constructor creates the controls; showUtilityDialog then loads the current
 * values, runs the modal loop and, after OK, writes the values back. Requests go out through post,
 * and the static analyze methods turn the returned dictionary into kOK, kDeviceFailed or
 * kExchangeFailed. The controls themselves hold the values between load and save, so the setters
 * and getters must map pop-up positions and device values the same way in both directions.
 */
#include "kit/Event.h"
#include "ui/settings/PVUtilityDialog.h"

#include "kit/Application.h"
#include "kit/Font.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/base/PostNotification.h"
#include "ui/windows/MessagePort.h"

namespace {
// The width is fixed; the height set with the window is provisional and is replaced once the
// controls are laid out.
constexpr double kUtilityWidth = 440;
constexpr double kUtilityButtonHeight = 32;
// A radio row takes 10 more than this, so three rows need 3 * 30 = 90.
constexpr double kUtilityRowHeight = 20;
// The default range runs past midnight, from 21:00 to 7:00. Nothing here compares start with end,
// so an end earlier than the start is accepted.
constexpr Quirel_PVUtilityDialog::Time kUtilityDefaultStart{21, 0};
constexpr Quirel_PVUtilityDialog::Time kUtilityDefaultEnd{7, 0};
// Power-off pop-up values by position.
constexpr int kUtilityPowerOffMFP[] = {0, 2, 3, 4, 5, 6};
constexpr int kUtilityPowerOffOther[] = {0, 1};

// Reads a number and leaves *out untouched unless it is present, numeric and within low..high,
// both ends included.
bool utilityIntInRange(const fnd::Dictionary& d, const char* key, int low, int high, int* out) {
  const fnd::Value* v = d.find(key);
  if (!v || !(v->isInteger() || v->isReal())) return false;
  // The range is checked on the wide value before the cast to int, so a huge number cannot wrap
  // round into the permitted range.
  const long long value = v->toInteger();
  if (value < low || value > high) return false;
  *out = static_cast<int>(value);
  return true;
}

// "FuncStatus": none or a negative one fails the exchange, a positive one is the device's.
int utilityStatus(const fnd::Dictionary& answer) {
  const fnd::Value* status = answer.find("FuncStatus");
  if (!status) return Quirel_PVUtilityDialog::kExchangeFailed;
  const long long s = status->toInteger();
  if (s > 0) return Quirel_PVUtilityDialog::kDeviceFailed;
  if (s < 0) return Quirel_PVUtilityDialog::kExchangeFailed;
  return Quirel_PVUtilityDialog::kOK;
}
}  // namespace

// The string table object must exist before createControl, because every title, label and tooltip
// is looked up through text().
Quirel_PVUtilityDialog::Quirel_PVUtilityDialog(int settingType, std::shared_ptr<Quirel_UIScannerInfo> scannerInfo)
    : mSettingType(settingType), mScannerInfo(std::move(scannerInfo)), mNotificationSender(this) {
  mLSobj = std::make_unique<Quirel_PVLocalizedString>(Quirel_PVLocalizedBundle::askWindowController(this));
  createControl();
}

Quirel_PVUtilityDialog::~Quirel_PVUtilityDialog() {
  // Takes the wait window down with the dialog in case it is still up.
  if (mProgressWindow) mProgressWindow->closeSilentTimeWindowMainThreadMode();
}

// Table 1 is Message, 2 is ToolTips and any other number is UserInterface. A key that has no
// entry, or whose entry is kNone, comes back as the key itself, so a control is not left without
// text.
std::string Quirel_PVUtilityDialog::text(const std::string& key, int tableType) const {
  const char* table = tableType == 1 ? "Message" : tableType == 2 ? "ToolTips" : "UserInterface";
  std::string value = mLSobj->ls_localizedStringForKey(key, table).value_or(key);
  return value == Quirel_PVLocalizedString::kNone ? key : value;
}

// --- Building

kit::TextField* Quirel_PVUtilityDialog::addLabelTextField(kit::View* parent, const fnd::Rect& frame,
                                                          const std::string& key, int tableType) {
  // The parent view takes ownership; the returned raw pointer is valid only as long as that parent
  // keeps the label.
  auto label = kit::TextField::wrappingLabelWithString(text(key, tableType), frame);
  label->setFont(kit::Font::systemFont(13));
  return static_cast<kit::TextField*>(parent->addSubview(std::move(label)));
}

kit::DatePicker* Quirel_PVUtilityDialog::addDatePicker(kit::View* parent, const fnd::Rect& frame) {
  auto picker = std::make_unique<kit::DatePicker>(frame);
  return static_cast<kit::DatePicker*>(parent->addSubview(std::move(picker)));
}

// The action is a member function pointer, so one helper serves all three buttons.
Quirel_NoFocusButton* Quirel_PVUtilityDialog::addButton(kit::View* parent, const fnd::Rect& frame,
                                                        const std::string& key,
                                                        void (Quirel_PVUtilityDialog::*action)()) {
  auto button = std::make_unique<Quirel_NoFocusButton>(frame);
  button->setBezelStyle(kit::BezelStyle::Rounded);
  button->setButtonType(kit::ButtonType::MomentaryPushIn);
  button->setFont(kit::Font::systemFont(13));
  button->setTitle(text(key));
  // The captured dialog pointer stays valid because the button lives in a window that this dialog
  // owns.
  button->setAction([this, action](kit::Control&) { (this->*action)(); });
  return static_cast<Quirel_NoFocusButton*>(parent->addSubview(std::move(button)));
}

Quirel_NoFocusPopUpButton* Quirel_PVUtilityDialog::addPopUpButton(kit::View* parent, const fnd::Rect& frame) {
  return static_cast<Quirel_NoFocusPopUpButton*>(parent->addSubview(std::make_unique<Quirel_NoFocusPopUpButton>(frame)));
}

// Lays out from the bottom upwards: buttons at 10, separator at 50, then the controls of the
// chosen setting, which also fix the final window height.
void Quirel_PVUtilityDialog::createControl() {
  const bool mfp = isMFP();
  mWindow = std::make_unique<kit::Window>(fnd::Rect(400, 300, kUtilityWidth, 200), kit::kTitledWindowMask);
  // mWindow is owned by the unique_ptr, so closing the window must not release it as well.
  mWindow->setReleasedWhenClosed(false);
  mWindow->setTitle(text(mSettingType == kQuietMode ? "IDC_PGPREF_SILENT_LABEL_STR" : "IDC_PGPREF_AUTOPOWER_LABEL_STR"));
  kit::View* content = mWindow->contentView();

  const double buttonsTop = 10 + kUtilityButtonHeight;
  // Only the quiet mode dialog of an MFP has this button; otherwise mDefaultBtn stays null.
  if (mSettingType == kQuietMode && mfp)
    mDefaultBtn = addButton(content, fnd::Rect(10, 10, 110, kUtilityButtonHeight), "IDC_PGADV_IPROC_RESET_BTN_STR",
                            &Quirel_PVUtilityDialog::actionDefaultButton);
  mCancelBtn = addButton(content, fnd::Rect(kUtilityWidth - 220, 10, 100, kUtilityButtonHeight), "IDMAC_CANCEL_BTN",
                         &Quirel_PVUtilityDialog::actionCancelButton);
  // Escape cancels, as in every dialog of the desktop.
  mCancelBtn->setKeyEquivalent(std::string(1, kit::keys::kEscape));
  mOKBtn = addButton(content, fnd::Rect(kUtilityWidth - 115, 10, 100, kUtilityButtonHeight), "IDMAC_OK_BTN",
                     &Quirel_PVUtilityDialog::actionOKButton);
  mWindow->setDefaultButton(mOKBtn);
  auto separator = std::make_unique<kit::Box>(fnd::Rect(10, buttonsTop + 8, kUtilityWidth - 20, 5));
  separator->setBoxType(kit::BoxType::Separator);
  mSeparator = static_cast<kit::Box*>(content->addSubview(std::move(separator)));

  // Only one of the two groups is built, and the pointers of the other stay null. The value
  // methods check for null for this reason.
  if (mSettingType == kQuietMode)
    createSilentControls(mfp, kUtilityWidth);
  else
    createAutoPowerControls(mfp, kUtilityWidth);
  mProgressWindow = std::make_unique<Quirel_ProgressWindow>();
}

// Without an MFP the window holds just two radio rows; with one it holds a box that adds the time
// range row, two pickers, a caution and an explanation.
void Quirel_PVUtilityDialog::createSilentControls(bool mfp, double width) {
  kit::View* content = mWindow->contentView();
  // Comes to 62, which leaves the controls clear of the separator at 50.
  const double base = 10 + kUtilityButtonHeight + 20;
  const int rows = mfp ? 3 : 2;
  auto radio = std::make_unique<Quirel_NoFocusRadioButton>(fnd::Rect(), rows, 1);
  const char* titles[] = {"IDC_SILENT_OFF_RAD_STR", "IDC_SILENT_ON_RAD_STR", "IDC_SILENT_TIME_RAD_STR"};
  const char* tips[] = {"IDC_SILENT_OFF_RADIO", "IDC_SILENT_ON_RADIO", "IDC_SILENT_TIME_RADIO"};
  // The column is as wide as the longest title plus 30, measured in the same 13 point font that is
  // set on the cells below.
  double widest = 0;
  for (int row = 0; row < rows; ++row) {
    radio->setCellTitle(row, 0, text(titles[row]));
    radio->setToolTip(text(tips[row], 2), row, 0);
    widest = std::max(widest, kit::Font::systemFont(13).widthOfString(text(titles[row])) + 30);
  }
  radio->setFont(kit::Font::systemFont(13));
  radio->setAutosizesCells(true);
  radio->setAction([this](kit::Control&) { actionSilentRadio(); });

  // Returns before any picker or label is made. pickerTime answers 0:00 for a missing picker, so a
  // set request from this layout carries zeros for both times. The content height is 62 + 2 * 30 +
  // 15 = 137.
  if (!mfp) {
    radio->setFrame(fnd::Rect(20, base, widest, rows * (kUtilityRowHeight + 10)));
    mSilentRadioBtn = static_cast<Quirel_NoFocusRadioButton*>(content->addSubview(std::move(radio)));
    mWindow->setContentSize(fnd::Size(width, base + rows * (kUtilityRowHeight + 10) + 15));
    setSilentSetting(0, kUtilityDefaultStart, kUtilityDefaultEnd);
    return;
  }

  // The box, laid out from its bottom: caution, times, radio rows, explanation
  // (adjustSilentSettingVerticalRect: each text as tall as it needs).
  const double inner = width - 40 - 20;
  // The height of 100 is a placeholder; the true one is known only after the wrapped texts have
  // been measured.
  auto box = std::make_unique<kit::Box>(fnd::Rect(20, base, width - 40, 100));
  mBox = static_cast<kit::Box*>(content->addSubview(std::move(box)));
  mSilentSettingView = mBox;
  // y is the running bottom edge of the next item inside the box, so each block must advance it
  // before the next one is placed.
  double y = 10;
  mSilentCautionTxtF = addLabelTextField(mBox, fnd::Rect(10, y, inner, 10), "IDMAC_SILENT_CAUTION_LABEL", 0);
  // A hidden caution takes no room: y then stays at 10 and the time row moves down into its place.
  const bool cautionHidden = mScannerInfo && mScannerInfo->quietModeSettingType() == 1;
  mSilentCautionTxtF->setHidden(cautionHidden);
  if (!cautionHidden) {
    const double h = mSilentCautionTxtF->heightForWidth(inner);
    mSilentCautionTxtF->setFrame(fnd::Rect(10, y, inner, h));
    y += h + 8;
  }
  // The labels and pickers inside are placed relative to this view, so moving it moves the whole
  // time row.
  auto dateView = std::make_unique<kit::View>(fnd::Rect(40, y, inner - 30, 26));
  mSilentDateView = mBox->addSubview(std::move(dateView));
  mSilentStartLabelTxtF = addLabelTextField(mSilentDateView, fnd::Rect(0, 4, 70, 18), "IDC_SILENT_START_LABEL_STR ", 0);
  mSilentStartDatePicker = addDatePicker(mSilentDateView, fnd::Rect(72, 0, 90, 24));
  mSilentEndLabelTxtF = addLabelTextField(mSilentDateView, fnd::Rect(180, 4, 60, 18), "IDC_SILENT_END_LABEL_STR", 0);
  mSilentEndDatePicker = addDatePicker(mSilentDateView, fnd::Rect(242, 0, 90, 24));
  y += 26 + 6;
  const double radioHeight = rows * (kUtilityRowHeight + 10);
  radio->setFrame(fnd::Rect(10, y, widest, radioHeight));
  mSilentRadioBtn = static_cast<Quirel_NoFocusRadioButton*>(mBox->addSubview(std::move(radio)));
  y += radioHeight + 6;
  mSilentExplainTxtF = addLabelTextField(mBox, fnd::Rect(10, y, inner, 10), "IDMAC_SILENT_CAPTION_LABEL", 0);
  const double explain = mSilentExplainTxtF->heightForWidth(inner);
  mSilentExplainTxtF->setFrame(fnd::Rect(10, y, inner, explain));
  y += explain + 10;
  // With the caution hidden and an explanation of height 32, y runs 10, 42, 138 and ends at 180.
  // The box becomes 180 high and the window content 62 + 180 + 15 = 257.
  mBox->setFrame(fnd::Rect(20, base, width - 40, y));
  mWindow->setContentSize(fnd::Size(width, base + y + 15));
  setSilentSetting(0, kUtilityDefaultStart, kUtilityDefaultEnd);
}

// The power-off row is at the bottom in both layouts; an MFP gets a power-on row 36 above it. That
// is why the view is 70 high for two rows and 34 for one.
void Quirel_PVUtilityDialog::createAutoPowerControls(bool mfp, double width) {
  kit::View* content = mWindow->contentView();
  const double base = 10 + kUtilityButtonHeight + 25;
  auto view = std::make_unique<kit::View>(fnd::Rect(20, base, width - 40, mfp ? 70 : 34));
  mAutoPowerSettingView = content->addSubview(std::move(view));
  double y = 4;
  mAutoPowerOFFLabelTxtF = addLabelTextField(mAutoPowerSettingView, fnd::Rect(0, y + 4, 150, 18), "IDC_AUTOPOWER_OFF_TXT_STR", 0);
  mAutoPowerOFFPopupBtn = addPopUpButton(mAutoPowerSettingView, fnd::Rect(160, y, 180, 26));
  if (mfp) {
    // The order must match kUtilityPowerOffMFP, as the position alone decides the value sent:
    // position 1, 15 minutes, is sent as 2, and position 5, 240 minutes, as 6.
    for (const char* key : {"IDS_AUTOPOWER_DISABLE", "IDS_15_MINUTES", "IDS_30_MINUTES", "IDS_60_MINUTES",
                            "IDS_120_MINUTES", "IDS_240_MINUTES"})
      mAutoPowerOFFPopupBtn->addItemWithTitle(text(key));
    y += 36;
    mAutoPowerONLabelTxtF = addLabelTextField(mAutoPowerSettingView, fnd::Rect(0, y + 4, 150, 18), "IDC_AUTOPOWER_ON_TXT_STR", 0);
    mAutoPowerONPopupBtn = addPopUpButton(mAutoPowerSettingView, fnd::Rect(160, y, 180, 26));
    mAutoPowerONPopupBtn->addItemWithTitle(text("IDS_AUTOPOWER_DISABLE"));
    mAutoPowerONPopupBtn->addItemWithTitle(text("IDS_AUTOPOWER_ENABLE"));
  } else {
    // Positions 0 and 1 pair with the entries of kUtilityPowerOffOther.
    mAutoPowerOFFPopupBtn->addItemWithTitle(text("IDS_AUTOPOWER_DISABLE"));
    mAutoPowerOFFPopupBtn->addItemWithTitle(text("IDS_AUTOPOWER_ENABLE"));
  }
  // Labels take the width of their text; the pop-ups sit right of the wider one
  // (adjustAutoPowerSettingHorizontalRect).
  double labelWidth = 0;
  // The power-on label and pop-up are null without an MFP, so these loops skip null entries.
  for (kit::TextField* label : {mAutoPowerOFFLabelTxtF, mAutoPowerONLabelTxtF})
    if (label) labelWidth = std::max(labelWidth, label->font().widthOfString(label->stringValue()) + 8);
  for (kit::TextField* label : {mAutoPowerOFFLabelTxtF, mAutoPowerONLabelTxtF})
    if (label) label->setFrame(fnd::Rect(0, label->frame().origin.y, labelWidth, 18));
  for (Quirel_NoFocusPopUpButton* popup : {mAutoPowerOFFPopupBtn, mAutoPowerONPopupBtn})
    if (popup) popup->setFrame(fnd::Rect(labelWidth + 10, popup->frame().origin.y, 180, 26));
  mWindow->setContentSize(fnd::Size(width, base + mAutoPowerSettingView->frame().size.height + 20));
  // Starting values, replaced when the device's answer is loaded.
  setAutoPowerOff(0);
  setAutoPowerOn(0);
}

// --- Values of the controls

void Quirel_PVUtilityDialog::setSilentSetting(int selected, Time start, Time end) {
  if (!mSilentRadioBtn) return;
  // With two rows, a selected value of 2 becomes row 1, while an MFP keeps row 2. Negative values
  // become row 0.
  int row = selected;
  // The two-row dialog has no time range: a device quiet within a range is quiet.
  if (row >= mSilentRadioBtn->numberOfRows()) row = mSilentRadioBtn->numberOfRows() - 1;
  if (row < 0) row = 0;
  mSilentRadioBtn->selectCellAtRow(row, 0);
  if (mSilentStartDatePicker) mSilentStartDatePicker->setTime(start.hour, start.minute);
  if (mSilentEndDatePicker) mSilentEndDatePicker->setTime(end.hour, end.minute);
  // The pickers must follow the row here too, since loading and the default button change it
  // without a click by the user.
  applyPickerRule();
}

int Quirel_PVUtilityDialog::silentSelected() const {
  // A negative row, meaning nothing is selected, counts as 0, so the value sent is never negative.
  return mSilentRadioBtn ? std::max(0, mSilentRadioBtn->selectedRow()) : 0;
}

Quirel_PVUtilityDialog::Time Quirel_PVUtilityDialog::pickerTime(const kit::DatePicker* picker) {
  return picker ? Time{picker->hour(), picker->minute()} : Time{};
}

// The pickers can be edited only while row 2, the time range, is selected. Disabled pickers keep
// their times, and those times are still sent with a set request.
void Quirel_PVUtilityDialog::applyPickerRule() {
  const bool on = silentSelected() == 2;
  for (auto [picker, tip] : {std::pair{mSilentStartDatePicker, "IDC_SILENT_STARTTIME"},
                             std::pair{mSilentEndDatePicker, "IDC_SILENT_ENDTIME"}}) {
    if (!picker) continue;
    picker->setEnabled(on);
    picker->setToolTip(on ? text(tip, 2) : std::string());
  }
}

void Quirel_PVUtilityDialog::actionSilentRadio() { applyPickerRule(); }

// Turns a device value into a pop-up position. On an MFP, 4 is found at position 3, which is 60
// minutes; a value that is not in the table, such as 1, selects position 0. Without an MFP only 1
// selects the second item.
void Quirel_PVUtilityDialog::setAutoPowerOff(int value) {
  if (!mAutoPowerOFFPopupBtn) return;
  int index = 0;
  if (isMFP()) {
    for (int i = 0; i < 6; ++i)
      if (kUtilityPowerOffMFP[i] == value && value != 0) index = i;
  } else {
    index = value == 1 ? 1 : 0;
  }
  mAutoPowerOFFPopupBtn->selectItemAtIndex(index);
}

// The inverse of setAutoPowerOff. The index is held within the table at both ends, so a missing
// selection reads as position 0 and cannot index outside the array.
int Quirel_PVUtilityDialog::autoPowerOff() const {
  if (!mAutoPowerOFFPopupBtn) return 0;
  const int index = std::max(0, mAutoPowerOFFPopupBtn->indexOfSelectedItem());
  return isMFP() ? kUtilityPowerOffMFP[std::min(index, 5)] : kUtilityPowerOffOther[std::min(index, 1)];
}

void Quirel_PVUtilityDialog::setAutoPowerOn(int value) {
  if (mAutoPowerONPopupBtn) mAutoPowerONPopupBtn->selectItemAtIndex(value == 1 ? 1 : 0);
}

// Also 0 when the pop-up does not exist.
int Quirel_PVUtilityDialog::autoPowerOn() const {
  return mAutoPowerONPopupBtn && mAutoPowerONPopupBtn->indexOfSelectedItem() == 1 ? 1 : 0;
}

// --- Answers

int Quirel_PVUtilityDialog::analyzeSilentSettingNCReturnValue(const fnd::Dictionary& answer, Request request,
                                                              int* selected, Time* start, Time* end) {
  const int status = utilityStatus(answer);
  // The answer to a set request is judged by its status alone. Returning here also means that set
  // callers may pass null for the outputs.
  if (status != kOK || request == Request::Set) return status;
  // Values are read into locals first and copied out only after all five have passed, so the
  // caller never sees half an answer. A StartHour of 24, for example, fails the exchange even if
  // the rest is good.
  int s = 0;
  Time a, b;
  if (!utilityIntInRange(answer, "SilentSetting", 0, 2, &s) || !utilityIntInRange(answer, "StartHour", 0, 23, &a.hour) ||
      !utilityIntInRange(answer, "StartMinutes", 0, 59, &a.minute) ||
      !utilityIntInRange(answer, "EndHour", 0, 23, &b.hour) || !utilityIntInRange(answer, "EndMinutes", 0, 59, &b.minute))
    return kExchangeFailed;
  if (selected) *selected = s;
  if (start) *start = a;
  if (end) *end = b;
  return kOK;
}

int Quirel_PVUtilityDialog::analyzeAutoPowerSettingNCReturnValue(const fnd::Dictionary& answer, Request request,
                                                                 const char* key, int* value) {
  const int status = utilityStatus(answer);
  if (status != kOK || request == Request::Set) return status;
  // The key decides the upper limit: 1 for the on/off power-on setting, 6 for the power-off codes.
  // The string_view compares the characters, not the pointers.
  const int high = std::string_view(key) == "AutoPowerOnSetting" ? 1 : 6;
  int v = 0;
  if (!utilityIntInRange(answer, key, 0, high, &v)) return kExchangeFailed;
  if (value) *value = v;
  return kOK;
}

// --- Exchanges

fnd::SharedDictionary Quirel_PVUtilityDialog::post(const char* name, fnd::Dictionary sent) const {
  // The receiver writes into this same shared dictionary. If nobody answers, FuncStatus stays
  // absent and the analyze methods report kExchangeFailed.
  fnd::SharedDictionary info = fnd::makeShared(std::move(sent));
  Quirel_PostNotification().postExternalNotificationName(name, mNotificationSender, info);
  return info;
}

// The type tells the wait window which exchange is running: 0 reads quiet mode, 1 writes it, 2
// reads automatic power, 3 writes it. Each call needs a matching closeWait. Without scanner info
// no device name is passed.
void Quirel_PVUtilityDialog::openWait(int type) {
  mProgressWindow->displaySilentTimeWindowMainThreadModeWithTitle(
      mScannerInfo ? mScannerInfo->twainDsDeviceName() : std::nullopt, type, mScannerInfo && mScannerInfo->isSFS());
}

void Quirel_PVUtilityDialog::closeWait() { mProgressWindow->closeSilentTimeWindowMainThreadMode(); }

int Quirel_PVUtilityDialog::postGetSilentSettingFromSM() {
  // In this mode the device is not contacted and no wait window opens; the caller's choice is
  // shown with the default times.
  if (mDoNotGetSettingFromDevice) {
    setSilentSetting(mSelectedSilentSetting, kUtilityDefaultStart, kUtilityDefaultEnd);
    return kOK;
  }
  openWait(0);
  const fnd::SharedDictionary answer = post("NC_GetSilentSetting", {});
  // Closed before the answer is judged, so the wait window goes away whether the exchange worked
  // or not.
  closeWait();
  int selected = 0;
  Time start, end;
  const int result = analyzeSilentSettingNCReturnValue(*answer, Request::Get, &selected, &start, &end);
  // On failure the controls keep what they had.
  if (result == kOK) setSilentSetting(selected, start, end);
  return result;
}

int Quirel_PVUtilityDialog::postSetSilentSettingToSM() {
  const int selected = silentSelected();
  const Time start = silentStart();
  const Time end = silentEnd();
  // The choice is only stored for the caller to fetch; the times are not kept.
  if (mDoNotGetSettingFromDevice) {
    mSelectedSilentSetting = selected;
    return kOK;
  }
  openWait(1);
  const fnd::SharedDictionary answer =
      post("NC_SetSilentSetting", fnd::Dictionary{{"SilentSetting", selected}, {"StartHour", start.hour},
                                                  {"StartMinutes", start.minute}, {"EndHour", end.hour},
                                                  {"EndMinutes", end.minute}});
  closeWait();
  return analyzeSilentSettingNCReturnValue(*answer, Request::Set, nullptr, nullptr, nullptr);
}

int Quirel_PVUtilityDialog::postGetAutoPowerSettingFromSM() {
  // One wait window spans both requests, so there must be no return before closeWait.
  openWait(2);
  int value = 0;
  int result = analyzeAutoPowerSettingNCReturnValue(*post("NC_GetAutoPowerOffSetting", {}), Request::Get,
                                                    "AutoPowerOffTime", &value);
  if (result == kOK) {
    setAutoPowerOff(value);
    // Power-on is asked for only on an MFP, and only after power-off was read successfully. An
    // error in either request becomes the result.
    if (isMFP()) {
      result = analyzeAutoPowerSettingNCReturnValue(*post("NC_GetAutoPowerOnSetting", {}), Request::Get,
                                                    "AutoPowerOnSetting", &value);
      if (result == kOK) setAutoPowerOn(value);
    }
  }
  closeWait();
  return result;
}

// Writes in the same order as the read: power-off first, then power-on for an MFP once the first
// has succeeded. If power-off fails, no power-on request is sent.
int Quirel_PVUtilityDialog::postSetAutoPowerSettingToSM() {
  openWait(3);
  int result = analyzeAutoPowerSettingNCReturnValue(
      *post("NC_SetAutoPowerOffSetting", fnd::Dictionary{{"AutoPowerOffTime", autoPowerOff()}}), Request::Set,
      "AutoPowerOffTime", nullptr);
  if (result == kOK && isMFP())
    result = analyzeAutoPowerSettingNCReturnValue(
        *post("NC_SetAutoPowerOnSetting", fnd::Dictionary{{"AutoPowerOnSetting", autoPowerOn()}}), Request::Set,
        "AutoPowerOnSetting", nullptr);
  closeWait();
  return result;
}

int Quirel_PVUtilityDialog::showUtilityDialog() {
  // Only a failed exchange brings up a message here; a failure reported by the device is just
  // returned.
  auto finish = [](int result) {
    if (result == kExchangeFailed) Quirel_MessagePort::show(1209, 0, 0, 0);
    return result;
  };
  const int got = mSettingType == kQuietMode ? postGetSilentSettingFromSM() : postGetAutoPowerSettingFromSM();
  // If the current setting cannot be read the dialog is not shown at all, so the user cannot
  // overwrite the device with starting values.
  if (got != kOK) return finish(got);
  // Blocks until one of the button actions stops the loop: code 1 for OK, 0 for Cancel.
  const int code = kit::Application::shared().runModalForWindow(*mWindow);
  mWindow->orderOut();
  // Any code other than 1 counts as Cancel, and nothing is written.
  if (code != 1) return 0;
  return finish(mSettingType == kQuietMode ? postSetSilentSettingToSM() : postSetAutoPowerSettingToSM());
}

// Only ends the modal loop; the write happens in showUtilityDialog after the loop has returned.
void Quirel_PVUtilityDialog::actionOKButton() {
  // Here OK only stores the choice and writes nothing to the device, so there is nothing to
  // confirm.
  const bool skipConfirmation = mSettingType == kQuietMode && mDoNotGetSettingFromDevice;
  if (mScannerInfo && mScannerInfo->isVer1900Later() && !skipConfirmation) {
    // One message is chosen, and SFS takes precedence over the port check. For automatic power
    // without SFS, a port type with bit 0x10 and 30 minutes selected gives 1903; with power-off
    // disabled the same device gives 1901.
    int message = 1901;
    if (mScannerInfo->isSFS())
      message = 1902;
    else if (mSettingType == kAutoPower && (mScannerInfo->supportPortType() & (0x08 | 0x10)) != 0 && autoPowerOff() != 0)
      message = 1903;
    // An answer of 0 leaves the modal loop running, so the dialog stays open with the user's
    // values.
    if (Quirel_MessagePort::show(message, 0, 0, 0) == 0) return;
  }
  kit::Application::shared().stopModalWithCode(1);
  mWindow->orderOut();
}

void Quirel_PVUtilityDialog::actionCancelButton() {
  // Code 0 makes showUtilityDialog return without writing.
  kit::Application::shared().stopModalWithCode(0);
  mWindow->orderOut();
}

// Resets the controls only: off, with 21:00 to 7:00 in the disabled pickers. The device changes
// only if OK follows.
void Quirel_PVUtilityDialog::actionDefaultButton() { setSilentSetting(0, kUtilityDefaultStart, kUtilityDefaultEnd); }
