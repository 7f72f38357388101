// The advanced mode's favourites: the pop-up's dispatch, the manager answered through kit's
// modal runs, a named size lying rotated on a crop, and a favourite against its tone setting.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ExtendModeWindowRig.h"
#include "TestEnvironment.h"
#include "ui/controls/CTRLS_FAVSetNameTextF.h"
#include "ui/controls/CTRLS_FavoritePopup.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/model/CropInfo.h"
#include "ui/model/FavoriteSetting.h"
#include "ui/model/OutputSize.h"
#include "ui/model/ToneSetting.h"
#include "ui/settings/FavoriteDialog.h"
#include "ui/settings/FavoriteDlgWindow.h"

namespace ext_favorite_test {

using extend_rig::WindowRig;

// Adds no data or behaviour; the using-declarations only make two members of the mode nameable
// from the tests.
class Peek : public extend_rig::RigMode {
 public:
  using Quirel_BaseScanMode::mFavoriteMsg;
  using Quirel_ExtendMode::mFavoriteDialog;
};
Peek& peek(extend_rig::RigMode& m) { return static_cast<Peek&>(m); }

// Only the orientations are compared, since the size is in its own unit and the crop in pixels: 10
// x 15 is upright and 300 x 200 lies across, so they differ and the size counts as rotated.
TEST(ExtendModeFavorite, ANamedSizeLiesRotatedWhenItsLongerSideIsTheCropsShorter) {
  struct Row {
    int unit;
    double w, h;            // the named size in its unit
    double cropW, cropH;    // the crop's output
    bool rotated;
  };
  const Row rows[] = {
      {1, 10, 15, 300, 200, true},   // portrait size, landscape crop
      {1, 10, 15, 200, 300, false},
      {0, 6, 4, 200, 300, true},     // landscape size, portrait crop
      {0, 6, 4, 300, 200, false},
      {2, 500, 500, 300, 200, false},  // a square size never lies rotated
      {0, 4, 6, 250, 250, true},     // a square crop counts as across either way
  };
  for (const Row& r : rows) {
    Quirel_OutputSize size(5, 0, std::string("Card"), r.unit);
    // The same number goes into all three members, so the expectation holds whichever of them the
    // mode reads.
    const OutputSizeLength w{r.w, r.w, r.w}, h{r.h, r.h, r.h};
    size.setOutputWidth(w);
    size.setOutputHeight(h);
    Quirel_CropInfo crop;
    crop.setOutputSize_Pixel96({r.cropW, r.cropH});
    EXPECT_EQ(Quirel_ExtendMode::isOutputSizeRotate_OutputSize(size, crop), r.rotated)
        << r.unit << ": " << r.w << "x" << r.h << " on " << r.cropW << "x" << r.cropH;
  }
}

// Starts from a favourite that matches, then breaks one condition at a time and restores it, so
// that each "false" has a single cause.
TEST(ExtendModeFavorite, AFavouriteMatchesItsToneSettingOnlyWithTheSameValues) {
  WindowRig rig;
  auto& m = rig.mode;
  const std::filesystem::path folder = testenv::freshFolder("ext-favorite-tone");
  m.setSettingFilePath(folder.string() + "/");
  Quirel_ToneSetting tone(5, "Deep", 3);
  HistogramValues h = tone.getHistogram();
  // The histogram is altered before the tone is written, and the favourite copies it from the same
  // object, so file and favourite agree.
  h.black = ChannelValues{30, 30, 30, 30};
  tone.setHistogram(h);
  // The comparison reads the tone back from this folder, so nothing after this line means anything
  // if the write failed.
  ASSERT_TRUE(Quirel_ToneSetting::writeToFolder(folder.string(), {}, {tone}, {}, false));
  Quirel_FavoriteSetting f(7, std::string("Mine"));
  f.setColorMode(3);
  f.setToneSettingNo(5);
  f.setColorBalance(tone.getColorBalance());
  f.setToneBC(tone.getToneBC());
  f.setHistogram(tone.getHistogram());
  f.setToneCurve(tone.getToneCurve());
  // This match is the baseline; without it the refusals below would prove nothing.
  EXPECT_TRUE(m.compareFavoriteToneWithTone(f));
  f.setColorBalance(ColorBalanceValues{5, 0, 0, 0});
  EXPECT_FALSE(m.compareFavoriteToneWithTone(f));
  f.setColorBalance(tone.getColorBalance());
  f.setColorMode(1);  // another colour mode
  EXPECT_FALSE(m.compareFavoriteToneWithTone(f));
  f.setColorMode(3);
  f.setToneSettingNo(6);  // no such entry
  EXPECT_FALSE(m.compareFavoriteToneWithTone(f));
  // A damaged file answers no and is left as it was.
  f.setToneSettingNo(5);
  const std::filesystem::path file = Quirel_ToneSetting::filePath(folder.string());
  // The temporary stream closes at the end of the statement, so the cut-off list is on disk before
  // the next comparison reads it.
  std::ofstream(file) << "<plist><array>";
  EXPECT_FALSE(m.compareFavoriteToneWithTone(f));
  std::ifstream in(file);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "<plist><array>");
}

// Goes through cancel, save, choosing the entry in force and choosing none, in that order; the
// later steps use the favourite stored by the save.
TEST(ExtendModeFavorite, TheManagerAnswersCancelWithNoneAndSaveWithTheNewEntry) {
  WindowRig rig;
  auto& m = rig.mode;
  const std::filesystem::path folder = testenv::freshFolder("ext-favorite-manager");
  m.setSettingFilePath(folder.string() + "/");
  m.mHasPreview = true;  // the stored entries are listed once there is a preview
  // The menu is filled after the folder and the preview flag are set, because its stored entries
  // depend on both.
  m.setMenuItem_FavoritePopupBT();
  rig.window().makeKeyAndOrderFront();
  peek(m).mFavoriteMsg = false;  // no save notice in between
  auto& app = kit::Application::shared();
  // Number -1 is the manager's entry. The notification runs the dialog modally, so open() returns
  // only after the queued responder has closed it.
  auto open = [&] {
    m.mFavoritePopup->selectAtRepresentedNumber(-1);
    m.ntf_favoriteSettingChange({});
  };
  // Both values start away from 0, so the zeros expected after the cancel must come from the
  // cancel itself.
  m.mFavorite = 5;
  m.mToneCurve = 2;
  // The responder has to be queued before open(), because the modal run takes its answer from
  // there. Capturing by reference works since it runs inside open().
  app.onNextModalWindow([&](kit::Window&) {
    ASSERT_NE(peek(m).mFavoriteDialog, nullptr);
    EXPECT_TRUE(m.isModal());
    peek(m).mFavoriteDialog->cancelButton()->getPushBT()->performClick();
  });
  open();
  // A count of 0 shows that the dialog really opened and used up the responder.
  EXPECT_EQ(app.pendingModalResponders(), 0u);
  EXPECT_EQ(m.mFavorite, 0);
  EXPECT_EQ(m.mToneCurve, 0);
  EXPECT_EQ(peek(m).mFavoriteDialog, nullptr);
  EXPECT_FALSE(m.isModal());

  app.onNextModalWindow([&](kit::Window&) {
    // The raw pointer is good only during the modal run; the mode has let go of the dialog once
    // the run is over.
    Quirel_FavoriteDialog* d = peek(m).mFavoriteDialog.get();
    d->getWindow()->makeFirstResponder(d->nameField()->getTextF());
    d->nameField()->getTextF()->replaceText("Holiday");
    d->addButton()->getPushBT()->performClick();
    d->saveButton()->getPushBT()->performClick();
  });
  open();
  EXPECT_EQ(app.pendingModalResponders(), 0u);
  // 0, 1 and -1 are the menu's fixed entries, so a stored favourite has to be numbered above 1.
  EXPECT_GT(m.mFavorite, 1);
  EXPECT_EQ(m.mFavoritePopup->getRepresentedNumber(), m.mFavorite);

  // Choosing the entry in force does nothing.
  const int chosen = m.mFavorite;
  // A tone choice of 3 serves as the witness: handling the notification as a fresh choice would be
  // seen if it altered this value.
  m.mToneCurve = 3;
  m.ntf_favoriteSettingChange({});
  EXPECT_EQ(m.mFavorite, chosen);
  EXPECT_EQ(m.mToneCurve, 3);
  // "No favourite" clears both choices.
  m.mFavoritePopup->selectAtRepresentedNumber(0);
  m.ntf_favoriteSettingChange({});
  EXPECT_EQ(m.mFavorite, 0);
  EXPECT_EQ(m.mToneCurve, 0);
}

TEST(ExtendModeFavorite, AGarbageFavouritesFileListsTheFixedEntriesOnlyAndStaysAsItWas) {
  WindowRig rig;
  auto& m = rig.mode;
  const std::filesystem::path folder = testenv::freshFolder("ext-favorite-garbage");
  m.setSettingFilePath(folder.string() + "/");
  m.mHasPreview = true;
  const std::filesystem::path file = folder / "Favorite.xml";
  // Three kinds of damage: bytes that are no XML, a list cut off inside a tag, and complete XML
  // whose root is a dictionary instead of an array.
  for (const std::string& garbage : {std::string("\x01\x02 not xml"), std::string("<plist><array><dict><key>Index"),
                                    std::string("<plist version=\"1.0\"><dict><key>Index</key><integer>4</integer>"
                                                "</dict></plist>")}) {
    std::ofstream(file, std::ios::binary) << garbage;
    m.setMenuItem_FavoritePopupBT();
    for (int n : {0, 1, -1}) EXPECT_TRUE(m.mFavoritePopup->isExistAtRepresentedNumber(n)) << n;
    // 4 is the index written in the third sample, so this also shows that the entry is not picked
    // up from the wrong structure.
    for (int n : {2, 3, 4, 5}) EXPECT_FALSE(m.mFavoritePopup->isExistAtRepresentedNumber(n)) << n;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), garbage);
  }
}

}  // namespace ext_favorite_test
