// The advanced mode's number fields typed through kit: the check at each keystroke, the commit
// before another control acts, and a named output size against the preview.

#include <gtest/gtest.h>

#include <QAccessible>
#include <cmath>
#include <ostream>

#include "ExtendModePanelRig.h"
#include "ExtendModeWindowRig.h"
#include "foundation/RunLoop.h"
#include "ui/controls/CTRLS_DateSizeTextF.h"
#include "ui/controls/NoFocusTextField.h"
#include "ui/windows/MessagePort.h"
#include "ui/controls/NoFocusPopUpButton.h"
#include "ui/controls/NumberField.h"
#include "ui/model/OutputSize.h"
#include "ui/model/Units.h"

namespace ext_fields_test {

using extend_rig::WindowRig;

// The page laid out with its fallback menus, the unit on centimetres and an input width of
// exactly 10 cm on the template crop.
struct FieldRig : WindowRig {
  explicit FieldRig(const fnd::Dictionary& scanner) : WindowRig(scanner) {
    const fnd::Dictionary entry;
    mode.setExtendItem(&entry, true);
    mode.setFrameExtendItem();
    for (int unit : {0, 1, 2}) mode.mUnitPopup->addPopupItemWithTitle("unit " + std::to_string(unit), unit);
    mode.mUnitPopup->selectAtRepresentedNumber(1);
    double a = cmToPixel(10.0, 300);
    while (pixelToCm(a, 300) < 10.0) a = std::nextafter(a, 1e9);
    mode.mTemplateCrop->setInputRect_Pixel96({{0, 0}, {a, a}});
    window().makeKeyAndOrderFront();
  }
  Quirel_NumberField& width() const { return *mode.mInSizeWTextF->getNumberTxtF(); }
  bool popupsTakePresses() const { return mode.mFavoritePopup->getPopupBT()->menuOnOff(); }
  void type(Quirel_NumberField& field, const std::string& text) {
    window().makeFirstResponder(&field);
    ASSERT_TRUE(field.replaceText(text)) << text;
  }
};

const fnd::Dictionary kBefore1300{{"Ver1300Later", false}, {"Ver1400Later", false}};

TEST(ExtendModeTextFields, ATypedSizeSwitchesTheControlsOnlyWhenItDiffersFromTheShownValue) {
  FieldRig rig(kBefore1300);
  modes_test::PostLog log({"MAIN_CHG_TO_DLG", "MAIN_FIX_TO_DLG"});
  rig.type(rig.width(), "10.00");
  EXPECT_TRUE(rig.popupsTakePresses());
  EXPECT_TRUE(rig.width().getFocus());
  rig.type(rig.width(), "10.01");
  EXPECT_FALSE(rig.popupsTakePresses());
  ASSERT_FALSE(log.names().empty());
  EXPECT_EQ(log.names().back(), "MAIN_CHG_TO_DLG");
  // Back to the shown value: usable again, and the dialogs are told.
  rig.type(rig.width(), "10");
  EXPECT_TRUE(rig.popupsTakePresses());
  EXPECT_EQ(log.names().back(), "MAIN_FIX_TO_DLG");
}

TEST(ExtendModeTextFields, MillimetresFrom1300) {
  FieldRig rig({{"Ver1300Later", true}, {"Ver1400Later", false}});
  rig.type(rig.width(), "100.0");
  EXPECT_TRUE(rig.popupsTakePresses());
  rig.type(rig.width(), "10.00");  // read as millimetres: not the shown 100.0
  EXPECT_FALSE(rig.popupsTakePresses());
}

TEST(ExtendModeTextFields, APressElsewhereCommitsFirstAndIsSwallowed) {
  FieldRig rig(kBefore1300);
  rig.type(rig.width(), "10.01");
  ASSERT_FALSE(rig.popupsTakePresses());
  modes_test::PostLog log({"CONTROL_YES", "MAIN_FIX_TO_DLG"});
  // The press on a pop-up reaches the commit first; the pop-up swallows it and re-arms all.
  kit::View& popup = *rig.mode.mFavoritePopup->getPopupBT();
  WindowRig::clickAt(popup);
  // The mode hears "CONTROL_YES" before the log does, and tells the dialogs inside it.
  EXPECT_EQ(log.names(), (std::vector<std::string>{"MAIN_FIX_TO_DLG", "CONTROL_YES"}));
  EXPECT_TRUE(rig.popupsTakePresses());
  // The pending number was not accepted: the field keeps the focus.
  EXPECT_EQ(rig.window().firstResponder(), &rig.width());
  // On another tab there is nothing to commit.
  rig.tabs.selectTabViewItemAtIndex(0);
  EXPECT_TRUE(rig.mode.checkAndEnterTextField());
}

TEST(ExtendModeTextFields, TheCommitAppliesAnEntryOnceThenAnswersYes) {
  FieldRig rig(kBefore1300);
  rig.mode.mTemplateCrop->setUnit(1);  // centimetres, as the pop-up shows
  const double before = rig.mode.mTemplateCrop->getInputWidth_Pixel96();
  rig.type(rig.width(), "12.00");
  ASSERT_FALSE(rig.popupsTakePresses());
  // The entry is applied (a frame of that width is made): the commit answers NO and the field
  // keeps the focus.
  EXPECT_FALSE(rig.mode.checkAndEnterTextField());
  ASSERT_EQ(rig.mode.mCropList.size(), 1u);
  EXPECT_GT(rig.mode.mCropList.front()->getInputWidth_Pixel96(), before);
  EXPECT_EQ(rig.window().firstResponder(), &rig.width());
  // The text now says what is shown: nothing pending, every control acts again.
  EXPECT_TRUE(rig.mode.checkAndEnterTextField());
  EXPECT_TRUE(rig.popupsTakePresses());
  EXPECT_TRUE(rig.width().getFocus());
}

TEST(ExtendModeTextFields, ANumberLeftByTheKeyboardIsCommittedAndTheNextClickActs) {
  // A print size typed, the field left by a key, then ONE click on Scan: the scan starts with
  // the typed size in force.
  struct Case {
    const char* what;
    std::string key;
    unsigned modifiers;
  };
  const Case cases[] = {
      {"Tab", std::string(1, kit::keys::kTab), 0},
      {"Shift+Tab", std::string(1, kit::keys::kBackTab), kit::kShiftKeyMask},
      {"Return", std::string(1, kit::keys::kReturn), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FieldRig rig(kBefore1300);
    Quirel_NumberField& mag = *rig.mode.mMagnification->getNumberTxtF();
    kit::Control& scan = *rig.mode.mScanBtn->getColorPushBT();
    scan.setEnabled(true);
    rig.type(mag, "150");
    ASSERT_FALSE(rig.popupsTakePresses());
    kit::Application& app = kit::Application::shared();
    app.postEvent(kit::Event::keyEvent(kit::EventType::KeyDown, c.key, c.modifiers, &rig.window()));
    app.dispatchQueuedEvents();
    EXPECT_EQ(rig.mode.mTemplateCrop->getMagnification(), 150);
    EXPECT_TRUE(rig.popupsTakePresses());
    // Tab goes on to the next control; Return leaves the focus in the field.
    EXPECT_EQ(rig.window().firstResponder() == &mag, c.key == std::string(1, kit::keys::kReturn));
    modes_test::PostLog log({"AdvScanStartPost", "CONTROL_YES"});
    WindowRig::clickAt(*rig.mode.mScanBtn->getColorPushBT());
    EXPECT_EQ(log.names(), std::vector<std::string>{"AdvScanStartPost"});
  }
}

TEST(ExtendModeTextFields, ResolutionBoundsWhileTyping) {
  FieldRig rig(kBefore1300);
  Quirel_NumberField& res = *rig.mode.mResComboBox->getNumberTxtF();
  struct Case {
    const char* text;
    bool valid;
  };
  for (const Case& c : {Case{"25", true}, Case{"19200", true}, Case{"24", false}, Case{"19201", false}}) {
    rig.type(res, c.text);
    EXPECT_EQ(res.getFocus(), c.valid) << c.text;
  }
  // The template's own resolution leaves the controls usable.
  rig.type(res, "300");
  EXPECT_TRUE(rig.popupsTakePresses());
  rig.type(res, "301");
  EXPECT_FALSE(rig.popupsTakePresses());
}

TEST(ExtendModeTextFields, OutputSizeAndMagnificationBoundsWhileTyping) {
  // A 10 x 10 cm input at 300 dpi allows 25 % to 6400 %: output sides of 2.5 cm to 640 cm.
  FieldRig rig(kBefore1300);
  Quirel_NumberField& outW = *rig.mode.mOutSizeWTextF->getNumberTxtF();
  Quirel_NumberField& outH = *rig.mode.mOutSizeHTextF->getNumberTxtF();
  Quirel_NumberField& mag = *rig.mode.mMagnification->getNumberTxtF();
  struct Case {
    Quirel_NumberField* field;
    const char* text;
    bool valid;
  };
  for (const Case& c : {Case{&outW, "3.00", true}, Case{&outW, "2.00", false}, Case{&outW, "600.00", true},
                        Case{&outW, "700.00", false}, Case{&outH, "3.00", true}, Case{&outH, "2.00", false},
                        Case{&outH, "700.00", false}, Case{&mag, "25", true}, Case{&mag, "24", false},
                        Case{&mag, "6400", true}, Case{&mag, "6401", false}}) {
    rig.type(*c.field, c.text);
    EXPECT_EQ(c.field->getFocus(), c.valid) << c.text;
    // Each differs from the shown value: the other controls wait for the commit.
    EXPECT_FALSE(rig.popupsTakePresses()) << c.text;
  }
  // A magnification typed back to the shown one lets them act again.
  rig.type(mag, "100");
  EXPECT_TRUE(mag.getFocus());
  EXPECT_TRUE(rig.popupsTakePresses());
}

// A screen reader's whole text for the field (AT-SPI's setTextContents reaches the editor's
// accessible interface so).
void setByReader(kit::TextField& field, const std::string& text) {
  QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(field.lineEdit());
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editor->editableTextInterface(), nullptr);
  editor->editableTextInterface()->replaceText(0, editor->textInterface()->characterCount(), QString::fromStdString(text));
}

// What one way of entering a number left: the messages, what the field and the data size show,
// the value in effect.
struct Outcome {
  std::vector<int> messages;
  std::string field;
  std::string dataSize;
  double inEffect = 0;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  os << "messages {";
  for (int m : o.messages) os << ' ' << m;
  return os << " }, field \"" << o.field << "\", data size \"" << o.dataSize << "\", in effect " << o.inEffect;
}

// A number a screen reader sets into a field is taken or refused as the same number typed there
// and committed with Tab: the same message, once, shown after the reader's call has returned,
// and the field and the data size showing the value in effect, wherever the keyboard is.
TEST(ExtendModeTextFields, ANumberSetByAReaderIsTakenOrRefusedAsTheSameNumberTyped) {
  struct Case {
    const char* what;
    int field;  // numberTextField's index
    const char* text;
    bool refused;
    double (*inEffect)(const Quirel_CropInfo&);
  };
  const auto resolution = [](const Quirel_CropInfo& c) { return double(c.getResolution()); };
  const auto magnification = [](const Quirel_CropInfo& c) { return double(c.getMagnification()); };
  const auto inWidth = [](const Quirel_CropInfo& c) { return c.getInputWidth_Pixel96(); };
  const auto inHeight = [](const Quirel_CropInfo& c) { return c.getInputHeight_Pixel96(); };
  const auto outWidth = [](const Quirel_CropInfo& c) { return c.getOutputWidth_Pixel96(); };
  const auto outHeight = [](const Quirel_CropInfo& c) { return c.getOutputHeight_Pixel96(); };
  // A 10 x 10 cm area at 300 dpi and 100 %, on a scanner of 4800 dpi.
  const Case cases[] = {
      {"resolution in range", 2, "600", false, resolution},
      {"resolution at the scanner's highest", 2, "4800", false, resolution},
      {"resolution past the scanner", 2, "9600", true, resolution},
      {"resolution one past the scanner", 2, "4801", true, resolution},
      {"resolution out of range", 2, "77777", true, resolution},
      {"magnification in range", 3, "150", false, magnification},
      {"magnification out of range", 3, "9999", true, magnification},
      {"scan width in range", 0, "12.00", false, inWidth},
      {"scan width out of range", 0, "99.00", true, inWidth},
      {"scan height in range", 1, "8.00", false, inHeight},
      {"scan height out of range", 1, "99.00", true, inHeight},
      {"output width in range", 4, "15.00", false, outWidth},
      {"output width out of range", 4, "700.00", true, outWidth},
      {"output height in range", 5, "15.00", false, outHeight},
      {"output height out of range", 5, "700.00", true, outHeight},
  };
  enum class Way { Typed, ReaderInField, ReaderElsewhere };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Outcome> outcomes;
    for (const Way way : {Way::Typed, Way::ReaderInField, Way::ReaderElsewhere}) {
      SCOPED_TRACE(way == Way::Typed ? "typed" : way == Way::ReaderInField ? "reader, keyboard in the field" : "reader, keyboard elsewhere");
      FieldRig rig(kBefore1300);
      const fnd::Dictionary device{{"OpticalResolution", 4800}, {"MaximumResolution", 4800}};
      rig.mode.getScannerInfo()->setInitSettingData(&device);
      extend_rig::AnsweringPort log;  // every message answered with OK
      rig.mode.realValueDisplay = true;
      rig.mode.mTemplateCrop->setUnit(1);
      rig.mode.setValueOfSelectedCrop(0);
      kit::TextField& field = *rig.mode.numberTextField(c.field);
      const kit::TextField& dataSize = *rig.mode.mDataSizeTextF->getTxtF();
      ASSERT_TRUE(field.isEnabled());
      const double before = c.inEffect(*rig.mode.mTemplateCrop);
      if (way == Way::Typed) {
        rig.type(static_cast<Quirel_NumberField&>(field), c.text);
        kit::Application& app = kit::Application::shared();
        app.postEvent(kit::Event::keyEvent(kit::EventType::KeyDown, std::string(1, kit::keys::kTab), 0, &rig.window()));
        app.dispatchQueuedEvents();
      } else {
        rig.window().makeFirstResponder(way == Way::ReaderInField ? &field : nullptr);
        const auto* keyboard = rig.window().firstResponder();
        ASSERT_EQ(keyboard == &field, way == Way::ReaderInField);
        setByReader(field, c.text);
        // Nothing is said inside the reader's call: it returns at once.
        EXPECT_TRUE(log.shown.empty());
        fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
        // The keyboard stays where it was.
        EXPECT_EQ(rig.window().firstResponder(), keyboard);
      }
      const Quirel_CropInfo& crop = rig.mode.mCropList.empty() ? *rig.mode.mTemplateCrop : *rig.mode.mCropList.front();
      Outcome o{log.shown, field.stringValue(), dataSize.stringValue(), c.inEffect(crop)};
      EXPECT_EQ(o.messages.size(), c.refused ? 1u : 0u);
      EXPECT_EQ(o.inEffect == before, c.refused);
      EXPECT_EQ(field.lineEdit()->text().toStdString(), o.field);
      // What the field and the data size show is the value in effect: showing it afresh
      // changes neither.
      rig.mode.setValueOfSelectedCrop(0);
      EXPECT_EQ(field.stringValue(), o.field);
      EXPECT_EQ(dataSize.stringValue(), o.dataSize);
      // Nothing is left pending: every control takes the next press.
      EXPECT_TRUE(rig.popupsTakePresses());
      if (way == Way::ReaderElsewhere) {
        EXPECT_FALSE(field.isEditing());
      }
      outcomes.push_back(o);
    }
    EXPECT_EQ(outcomes[1], outcomes[0]);
    EXPECT_EQ(outcomes[2], outcomes[0]);
  }
}

TEST(ExtendModeTextFields, OutputSizeBelowTheMinimumIsTestedAtIt) {
  struct SizesMode : extend_test::TestExtendMode {
    using extend_test::TestExtendMode::TestExtendMode;
    using Quirel_BaseScanMode::mPrintArray;
  };
  SizesMode m({{"Ver1500Later", false}});
  m.setPlatenResolution(300);
  m.createOutputSizeObjects();
  const int k = 77;
  auto size = std::make_shared<Quirel_OutputSize>(k, 0, std::string("tiny"), 2);
  m.mPrintArray->push_back(size);
  size->setSize(2, 10, 20);  // 10 x 20 pixels: 48 x 96 at the minimum
  EXPECT_TRUE(m.checkOutputSizeInPreview(k, {100, 100}, 0, 0));
  EXPECT_FALSE(m.checkOutputSizeInPreview(k, {100, 90}, 0, 0));
  // Turned a quarter, the long side lies along the width.
  EXPECT_TRUE(m.checkOutputSizeInPreview(k, {100, 90}, 1, 0));
  // No size, or none named: fits.
  EXPECT_TRUE(m.checkOutputSizeInPreview(0, {1, 1}, 0, 0));
  EXPECT_TRUE(m.checkOutputSizeInPreview(-1, {1, 1}, 0, 0));
  EXPECT_TRUE(m.checkOutputSizeInPreview(9999, {1, 1}, 0, 0));
}

}  // namespace ext_fields_test
