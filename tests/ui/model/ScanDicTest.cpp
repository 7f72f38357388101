/*
 * Exercises the conversion between ScanInfo records and fnd::Dictionary in both directions, along
 * with the check, clear and free functions. A typical test takes a record from fullRecord, changes
 * a field or two, turns it into a dictionary with write and back with readBack, so a field lost on
 * either leg shows up in the comparison. Records own malloc'd crops and strings through RecordPtr;
 * a test that frees one of these by hand also nulls the pointer, or the deleter would free it
 * again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ScanRecordSupport.h"
#include "scanrecord/ScanDic/ScanDic.h"

using namespace scanrecord;

namespace {

// Reads a dictionary into a fresh heap record.
RecordPtr readBack(const fnd::Dictionary& d, int* result = nullptr) {
  // malloc leaves the bytes indeterminate, so the reader itself must set whatever a test compares,
  // and also the pointers that the deleter later follows, even when it returns an error.
  RecordPtr r(static_cast<ScanInfo*>(std::malloc(sizeof(ScanInfo))));
  int rc = UIM_GetDictionary_ScanInfo(&d, r.get());
  if (result) *result = rc;
  return r;
}

fnd::Dictionary write(const ScanInfo& info) {
  std::optional<fnd::Dictionary> d = UIM_CreateDictionary_ScanInfo(&info);
  // ASSERT_TRUE cannot be used in a function that returns a value, hence EXPECT_TRUE, which lets
  // execution go on. The empty dictionary below then keeps a refused record from dereferencing an
  // empty optional.
  EXPECT_TRUE(d.has_value());
  return d ? *d : fnd::Dictionary{};
}

}  // namespace

TEST(ScanDic, FullRecordWithEveryCropSlotRoundTrips) {
  RecordPtr original = fullRecord(kScanInfoMaxCrops);
  fnd::Dictionary d = write(*original);
  ASSERT_EQ(d.array("CropItem").size(), 61u);

  int rc = -1;
  RecordPtr back = readBack(d, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(back->crop_num, 61);
  expectSameRecord(*original, *back);
  EXPECT_EQ(UIM_Check_ScanInfo(back.get()), 0);
}

TEST(ScanDic, EmptyRecordReadsWithAllSlotsNull) {
  RecordPtr original = fullRecord(0);
  RecordPtr back = readBack(write(*original));
  EXPECT_EQ(back->crop_num, 0);
  for (CropSetting* c : back->CropItem) EXPECT_EQ(c, nullptr);
}

TEST(ScanDic, ValuesTravelAsTheScanModuleExpects) {
  RecordPtr original = fullRecord(1);
  // newCrop(0) leaves Mirror at 0, which looks the same as an unset field, so 1 is used. The int
  // is stored as the real 1.0 and has to come back as the int 1.
  original->CropItem[0]->Mirror = 1;
  fnd::Dictionary d = write(*original);
  const fnd::Dictionary& crop = d.array("CropItem")[0].toDictionary();
  EXPECT_TRUE(crop.get("Mirror").isReal());
  EXPECT_EQ(crop.real("Mirror"), 1.0);
  EXPECT_TRUE(crop.get("Scale").isReal());
  EXPECT_TRUE(crop.get("DATA_WIDTH").isPointer());
  EXPECT_TRUE(crop.get("AutoTone").isInteger());
  EXPECT_EQ(crop.dictionary("CropShape").data("Shape").size(), 32u);
  const fnd::Dictionary& setting = d.dictionary("ScanSetting");
  EXPECT_EQ(setting.string("TemporaryPath"), "/tmp/scan work");
  EXPECT_EQ(setting.intValue("UiLess"), 1);
  EXPECT_FALSE(setting.contains("UiLessScan"));
  EXPECT_EQ(setting.dictionary("ScanRect").real("height"), 11.75);
  // Record-only fields never travel.
  for (const char* key : {"targetCrop", "ActionMode", "error_number", "BAF", "RawJpeg", "MultiPDF", "UsbNetwork"}) {
    EXPECT_FALSE(d.contains(key)) << key;
  }
  RecordPtr back = readBack(d);
  EXPECT_EQ(back->CropItem[0]->Mirror, 1);
}

// Each row: what the dictionary says, and what the record reads.
TEST(ScanDic, ReaderFoldsTheSecondInputSourceCodesAndDefaultsTheFeederSourceToOne) {
  struct Row {
    const char* key;
    fnd::Value stored;  // null: key removed
    int expected;
  };
  // InputSource 5 folds to 3 and 6 to 4, while 1 to 4 pass unchanged; a missing or zero
  // FAInputSourceADF becomes 1. 4294967297 is 2^32 + 1, whose low 32 bits are 1, so plain
  // narrowing would name source 1 where 0 is expected. -1 fits in 32 bits and is kept.
  const std::vector<Row> inputSource = {{"InputSource", 5, 3}, {"InputSource", 6, 4}, {"InputSource", 1, 1},
                                        {"InputSource", 2, 2}, {"InputSource", 3, 3}, {"InputSource", 4, 4},
                                        {"FAInputSourceADF", nullptr, 1}, {"FAInputSourceADF", 0, 1},
                                        {"FAInputSourceADF", 2, 2},
                                        // Past 32 bits no source is named, whatever the low bits say.
                                        {"InputSource", 4294967297LL, 0}, {"InputSource", 4294967298LL, 0},
                                        {"InputSource", -4294967295LL, 0}, {"InputSource", -1, -1}};
  RecordPtr original = fullRecord(0);
  for (const Row& row : inputSource) {
    fnd::Dictionary d = write(*original);
    if (row.stored.isNull()) {
      d.remove(row.key);
    } else {
      d.set(row.key, row.stored);
    }
    RecordPtr back = readBack(d);
    int got = std::string(row.key) == "InputSource" ? back->InputSource : back->FAInputSourceADF;
    EXPECT_EQ(got, row.expected) << row.key << " = " << row.stored.toString();
  }
}

TEST(ScanDic, CropReadingFillsInheritedAndDefaultValues) {
  RecordPtr original = fullRecord(3);
  original->Rotation = 2;
  original->CropItem[0]->Rotation = 0;  // inherits 2
  // newCrop(1) already has Rotation 2, the same as the record, so it is changed to 1 to tell a
  // kept value from an inherited one.
  original->CropItem[1]->Rotation = 1;  // keeps its own
  original->CropItem[2]->meRatio = 0;   // unchanged exposure
  fnd::Dictionary d = write(*original);
  // Only crop 1 loses its AGRect, which must come back as a copy of its own ScanRect, {1.5, 3.25,
  // 301, 401.5}; crop 0 keeps its width of 10.
  d.slot("CropItem").array()->at(1).dictionary()->remove("AGRect");

  RecordPtr back = readBack(d);
  EXPECT_EQ(back->CropItem[0]->Rotation, 2);
  EXPECT_EQ(back->CropItem[1]->Rotation, 1);
  EXPECT_EQ(back->CropItem[2]->meRatio, 100);
  EXPECT_EQ(0, std::memcmp(&back->CropItem[1]->AGRect, &original->CropItem[1]->ScanRect, sizeof(ScanRect)));
  EXPECT_EQ(back->CropItem[0]->AGRect.width, original->CropItem[0]->AGRect.width);

  // A record without rotation leaves its crops' rotation 0.
  original->Rotation = 0;
  RecordPtr unrotated = readBack(write(*original));
  EXPECT_EQ(unrotated->CropItem[0]->Rotation, 0);
}

TEST(ScanDic, TrimRectangleTravelsOnlyWhenBothSidesArePositive) {
  struct Row {
    double width, height;
    bool carried;
  };
  // One zero or negative side is enough to keep the rectangle out, and all of it then reads as
  // zeros, its origin 1, 2 included. A height of 0.5 still counts as positive.
  for (Row row : {Row{10, 0, false}, Row{0, 10, false}, Row{-1, 5, false}, Row{10, 0.5, true}}) {
    RecordPtr original = fullRecord(1);
    original->CropItem[0]->TRIMRECT = ScanRect{1, 2, row.width, row.height};
    fnd::Dictionary d = write(*original);
    EXPECT_EQ(d.array("CropItem")[0].toDictionary().contains("TRIMRECT"), row.carried) << row.width << "x" << row.height;
    RecordPtr back = readBack(d);
    ScanRect expected = row.carried ? original->CropItem[0]->TRIMRECT : ScanRect{};
    EXPECT_EQ(0, std::memcmp(&back->CropItem[0]->TRIMRECT, &expected, sizeof expected));
  }
}

TEST(ScanDic, ColourMatchingTravelsOnlyForColorSettingOne) {
  RecordPtr original = fullRecord(0);
  original->Setting.ColorSetting = 0;
  // d is made while ColorSetting is 0 and keeps that value, so a Profile2 can be grafted into it
  // below to test the reader's own condition apart from the writer's.
  fnd::Dictionary d = write(*original);
  EXPECT_FALSE(d.dictionary("ScanSetting").contains("Profile2"));

  // Even when the dictionary has one, a record with ColorSetting 0 ignores it.
  original->Setting.ColorSetting = 1;
  fnd::Dictionary withProfiles = write(*original);
  ASSERT_TRUE(withProfiles.dictionary("ScanSetting").contains("Profile2"));
  d.slot("ScanSetting").dictionary()->set("Profile2", withProfiles.dictionary("ScanSetting").get("Profile2"));
  RecordPtr back = readBack(d);
  EXPECT_EQ(back->Setting.ColorSync.monitor, 0);
  EXPECT_EQ(back->Setting.ColorSync.SourceProfile, nullptr);
  EXPECT_EQ(back->Setting.ColorSync.TargetProfile, nullptr);

  // A null profile path is left out, and reads back null.
  std::free(original->Setting.ColorSync.TargetProfile);
  original->Setting.ColorSync.TargetProfile = nullptr;
  fnd::Dictionary oneProfile = write(*original);
  EXPECT_FALSE(oneProfile.dictionary("ScanSetting").dictionary("Profile2").contains("TargetPath"));
  RecordPtr backOne = readBack(oneProfile);
  EXPECT_STREQ(backOne->Setting.ColorSync.SourceProfile, "/profiles/in.icc");
  EXPECT_EQ(backOne->Setting.ColorSync.TargetProfile, nullptr);
}

TEST(ScanDic, RequestVariantSendsDocumentKeysOnlyWhenAsked) {
  RecordPtr original = fullRecord(0);
  struct Row {
    unsigned char type, size;
  };
  // The flags act independently, so all four combinations are run. fullRecord sets the two fields
  // to 1012 and 1016, which cannot be mistaken for the 0 of an omitted key or for the flag value
  // 1.
  for (Row row : {Row{0, 0}, Row{1, 0}, Row{0, 1}, Row{1, 1}}) {
    std::optional<fnd::Dictionary> d = UIM_CreateDictionary_ScanInfoDT(original.get(), row.type, row.size);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->contains("IMAGEDOCUMENTTYPE"), row.type != 0);
    EXPECT_EQ(d->contains("INPUTDOCUMENTSIZE"), row.size != 0);
    RecordPtr back = readBack(*d);
    EXPECT_EQ(back->ImageDocumentType, row.type ? original->ImageDocumentType : 0);
    EXPECT_EQ(back->InputDocumentSize, row.size ? original->InputDocumentSize : 0);
  }
}

TEST(ScanDic, WriterRefusesRecordsItCannotDescribe) {
  RecordPtr noPath = fullRecord(1);
  std::free(noPath->Setting.temporaryPath);
  noPath->Setting.temporaryPath = nullptr;
  EXPECT_FALSE(UIM_CreateDictionary_ScanInfo(noPath.get()));
  EXPECT_FALSE(UIM_CreateDictionary_ScanInfoDT(noPath.get(), 1, 1));
  EXPECT_FALSE(UIM_CreateDictionary_ScanSetting(&noPath->Setting));

  RecordPtr hole = fullRecord(2);
  std::free(hole->CropItem[0]);
  // Slot 0 is now empty while crop_num still says 2, so the writer has to look at the counted
  // slots and not at the count alone.
  hole->CropItem[0] = nullptr;
  EXPECT_FALSE(UIM_CreateDictionary_ScanInfo(hole.get()));

  RecordPtr overCount = fullRecord(0);
  overCount->crop_num = 62;
  EXPECT_FALSE(UIM_CreateDictionary_ScanInfo(overCount.get()));
  overCount->crop_num = -1;
  EXPECT_FALSE(UIM_CreateDictionary_ScanInfo(overCount.get()));
  overCount->crop_num = 0;

  EXPECT_FALSE(UIM_CreateDictionary_ScanInfo(nullptr));
  EXPECT_FALSE(UIM_CreateDictionary_ColorSyncSetting(nullptr));
  EXPECT_FALSE(UIM_CreateDictionary_CropSetting(nullptr));
}

TEST(ScanDic, CheckRejectsMissingCropsAndBookCorrectionOnFilm) {
  RecordPtr r = fullRecord(2);
  // Only the second crop has CuBS set, so the check must not stop at the first. Sources 3, 5 and 7
  // are then rejected; further down, source 3 passes once both crops have CuBS 0.
  r->CropItem[0]->CuBS = 0;
  r->CropItem[1]->CuBS = 1;
  struct Row {
    int inputSource;
    int expected;
  };
  for (Row row : {Row{0, 0}, Row{1, 0}, Row{2, 0}, Row{3, -1}, Row{5, -1}, Row{7, -1}, Row{8, 0}}) {
    r->InputSource = row.inputSource;
    EXPECT_EQ(UIM_Check_ScanInfo(r.get()), row.expected) << "source " << row.inputSource;
  }
  r->CropItem[1]->CuBS = 0;
  r->InputSource = 3;
  EXPECT_EQ(UIM_Check_ScanInfo(r.get()), 0);

  CropSetting* held = r->CropItem[1];
  r->CropItem[1] = nullptr;
  EXPECT_EQ(UIM_Check_ScanInfo(r.get()), -1);
  r->CropItem[1] = held;

  r->crop_num = 62;
  EXPECT_EQ(UIM_Check_ScanInfo(r.get()), -1);
  r->crop_num = 2;
  EXPECT_EQ(UIM_Check_ScanInfo(nullptr), -1);
}

TEST(ScanDic, OversizedCropListIsCutAtTheTable) {
  RecordPtr original = fullRecord(1);
  fnd::Dictionary d = write(*original);
  fnd::Array& crops = *d.slot("CropItem").array();
  const fnd::Value one = crops[0];
  crops.assign(70, one);

  int rc = -1;
  RecordPtr back = readBack(d, &rc);
  // Surplus crops are dropped without an error, unlike a failed allocation, which returns -1. Of
  // the 70 entries 61 fill the table, and crop_num is set to match.
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(back->crop_num, 61);
  EXPECT_EQ(UIM_Check_ScanInfo(back.get()), 0);
  EXPECT_EQ(back->BitDepth, original->BitDepth);  // the field after the table is intact
  EXPECT_EQ(back->CopyGamma, original->CopyGamma);
}

namespace {
int gAllocationsLeft = 0;
// The post-decrement tests the old value: starting from 3, the first three calls see 3, 2 and 1
// and get memory, the fourth sees 0 and gets null, and later ones see negative numbers and fail
// too. The blocks come from malloc, so the record's deleter can free them as usual.
void* failingAfter(std::size_t n) { return gAllocationsLeft-- > 0 ? std::malloc(n) : nullptr; }
}  // namespace

TEST(ScanDic, FailedCropAllocationLeavesAConsistentRecord) {
  RecordPtr original = fullRecord(5);
  fnd::Dictionary d = write(*original);
  gAllocationsLeft = 3;
  scandic_testing::CropAllocator previous = scandic_testing::setCropAllocator(&failingAfter);
  int rc = 0;
  RecordPtr back = readBack(d, &rc);
  // Restored before the checks, so that neither they nor a following test runs on the exhausted
  // allocator.
  scandic_testing::setCropAllocator(previous);

  EXPECT_EQ(rc, -1);
  // The dictionary held five crops and the fourth allocation failed. crop_num must drop to 3 so
  // that it counts only filled slots; with 5, the check below would meet a null crop and return
  // -1.
  EXPECT_EQ(back->crop_num, 3);  // the slots actually filled
  EXPECT_EQ(UIM_Check_ScanInfo(back.get()), 0);
  for (int i = 3; i < kScanInfoMaxCrops; ++i) EXPECT_EQ(back->CropItem[i], nullptr);
  EXPECT_EQ(std::memcmp(back->CropItem[2], original->CropItem[2], sizeof(CropSetting)), 0);
}

TEST(ScanDic, ReadRecordOwnsItsStrings) {
  RecordPtr original = fullRecord(0);
  RecordPtr back;
  {
    fnd::Dictionary d = write(*original);
    back = readBack(d);
  }  // the dictionary and its strings are gone
  EXPECT_STREQ(back->Setting.temporaryPath, "/tmp/scan work");
  EXPECT_STREQ(back->Setting.ColorSync.SourceProfile, "/profiles/in.icc");
  EXPECT_STREQ(back->Setting.ColorSync.TargetProfile, "/profiles/out.icc");

  // A stack record is emptied with the clear function, which also frees its crops.
  ScanInfo onStack;
  fnd::Dictionary d = write(*fullRecord(2));
  // onStack has no RecordPtr, whose deleter is for heap records, so its strings and two crops
  // would leak without the clear call. It starts uninitialised, so the read must succeed before it
  // is cleared.
  ASSERT_EQ(UIM_GetDictionary_ScanInfo(&d, &onStack), 0);
  UIM_Clear_ScanInfo(&onStack);
  EXPECT_EQ(onStack.Setting.temporaryPath, nullptr);
  EXPECT_EQ(onStack.CropItem[0], nullptr);
  EXPECT_EQ(onStack.crop_num, 0);
}

TEST(ScanDic, CropShapeCopiesAtMostItsBlock) {
  CropShape shape;
  // The same shape is reused and starts uninitialised, so the zeros after a short block must come
  // from the reader. With 5 bytes, Shape[0] to Shape[4] are 0xAB and the other 27 are 0; with 100,
  // bytes past the 32nd are ignored.
  for (std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{32}, std::size_t{100}}) {
    fnd::Data data(size, 0xAB);
    fnd::Dictionary d{{"Format", 4}, {"Shape", data}};
    ASSERT_EQ(UIM_GetDictionary_CropShape(&d, &shape), 0);
    EXPECT_EQ(shape.Format, 4);
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(shape.Shape[i], i < size ? 0xAB : 0) << size << " @" << i;
  }
}

TEST(ScanDic, UserGammaRoundTripsAndKeepsBlocksForMissingOrWrongChannels) {
  auto gamma = std::make_unique<UserGamma>();
  gamma->Size = 3;
  gamma->UserGammaNumber = 7;
  for (std::size_t i = 0; i < kUserGammaChannelBytes; ++i) {
    // The three ramps differ, so swapped channels would fail the comparison. Values wrap at 256:
    // index 100 holds 100 in Red, 300 - 256 = 44 in Green and 155 in Blue.
    gamma->Red[i] = static_cast<std::uint8_t>(i);
    gamma->Green[i] = static_cast<std::uint8_t>(i * 3);
    gamma->Blue[i] = static_cast<std::uint8_t>(255 - i);
  }
  std::optional<fnd::Dictionary> d = UIM_CreateDictionary_UserGamma(gamma.get());
  ASSERT_TRUE(d);
  auto back = std::make_unique<UserGamma>();
  std::memset(back.get(), 0, sizeof(UserGamma));
  EXPECT_EQ(UIM_GetDictionary_UserGamma(&*d, back.get()), 0);
  EXPECT_EQ(std::memcmp(back.get(), gamma.get(), sizeof(UserGamma)), 0);

  // These markers differ from the values 44 and 155 read earlier at index 100. A removed channel
  // and one of only 16 bytes make the reader return -1, yet their blocks keep the markers instead
  // of being cleared or partly filled.
  std::memset(back->Green, 0x5A, kUserGammaChannelBytes);
  std::memset(back->Blue, 0x5B, kUserGammaChannelBytes);
  d->remove("Green");
  d->set("Blue", fnd::Data(16, 0));
  EXPECT_EQ(UIM_GetDictionary_UserGamma(&*d, back.get()), -1);
  EXPECT_EQ(back->Green[100], 0x5A);
  EXPECT_EQ(back->Blue[100], 0x5B);
  EXPECT_EQ(back->Red[100], gamma->Red[100]);
}

TEST(ScanDic, StringInfoCopiesOnlyStrings) {
  char* s = UIM_getStringInfo(fnd::Value("plug-in päth"));
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "plug-in päth");
  std::free(s);
  char* empty = UIM_getStringInfo(fnd::Value(""));
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  std::free(empty);
  EXPECT_EQ(UIM_getStringInfo(fnd::Value()), nullptr);
  EXPECT_EQ(UIM_getStringInfo(fnd::Value(12)), nullptr);
}

TEST(ScanDic, NullArgumentsAreRefusedNotFollowed) {
  ScanInfo info;
  fnd::Dictionary d;
  // The record starts uninitialised, so crop_num 0 shows that the reader resets it even when it
  // refuses a null dictionary. The ColorSync reader below differs: it leaves its target as it was.
  EXPECT_EQ(UIM_GetDictionary_ScanInfo(nullptr, &info), -1);
  EXPECT_EQ(info.crop_num, 0);
  EXPECT_EQ(UIM_GetDictionary_ScanInfo(&d, nullptr), -1);
  ColorSyncSetting cs{7, 0, nullptr, nullptr};
  EXPECT_EQ(UIM_GetDictionary_ColorSyncSetting(nullptr, &cs), -1);
  EXPECT_EQ(cs.monitor, 7);  // untouched
  UIM_Free_ScanInfo(nullptr);
  UIM_Clear_ScanInfo(nullptr);
}
