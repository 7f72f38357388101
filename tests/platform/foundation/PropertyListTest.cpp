/*
 * Checks that PropertyList turns a Value tree into XML plist text and back without losing kinds or
 * precision, and that bad input, unwritable values and failed writes come back as errors. Most
 * round trips start from one Value, go through write or writeFile, come back through read or
 * readFile and are compared with the original. Reading gives a Result whose value may be used only
 * once ok() holds, and writing text gives an optional, so the tests mostly assert on these before
 * they dereference. The file tests work in folders from testenv::freshFolder, and one of them
 * lowers a process-wide limit that it has to put back.
 */
#include "foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "foundation/FileManager.h"

namespace fnd {
namespace {

namespace fs = std::filesystem;

// What a settings file holds: nested dictionaries, every scalar kind, data, dates.
Dictionary settingsLike() {
  // The 300 bytes cover every byte value: 7 shares no factor with 256, so the first 256 products
  // are all different after the cast. For instance i = 36 gives 252 and i = 37 gives 259, which
  // wraps to 3.
  Data bytes(300);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  // The numbers sit at the edges of their types: 5e-324 is the smallest positive double,
  // 1.7976931348623157e308 the largest finite one, and 1.0 / 3.0 needs 17 significant digits in
  // general to come back exact. 300.0 and 0 are there to catch a whole real turning into an
  // integer or the reverse. The texts hold characters that XML must escape, line ends that an XML
  // parser normalizes unless they are escaped, and outer spaces that must not be trimmed.
  return Dictionary{
      {"Window", Dictionary{{"Frame", "{{10, 20}, {640, 480}}"}, {"Visible", true}, {"Mode", 2}}},
      {"Preference",
       Dictionary{{"Gamma", 2.2},
                  {"Third", 1.0 / 3.0},
                  {"Tiny", 5e-324},
                  {"Huge", 1.7976931348623157e308},
                  {"WholeReal", 300.0},
                  {"NegativeZero", -0.0},
                  {"Count", 0},
                  {"Min", std::numeric_limits<long long>::min()},
                  {"Max", std::numeric_limits<long long>::max()},
                  {"Enabled", false},
                  {"Sound", true},
                  {"Profile", bytes},
                  {"NoBytes", Data{}},
                  {"Saved", Date{1709214330}},
                  {"Epoch", Date{-1}}}},
      {"Texts", Array{Value("plain"), Value(""), Value("a & b < c > d \"e\" 'f'"), Value("]]> <!-- -->"),
                      Value("line\r\nbreak\rcarriage\ttab\n"), Value("  padded  "), Value("Grüße 日本 🎞")}},
      {"Mixed", Array{Value(1), Value(1.0), Value(true), Value("1"), Value(Array{}), Value(Dictionary{})}},
      {"Empty", Dictionary{}},
      {"Key with <&> and\ttab", "value"},
  };
}

TEST(PropertyList, SettingsShapedListRoundTripsWithEveryKindKept) {
  const Value original(settingsLike());
  fs::path file = testenv::freshFolder("plist") / "Preference.xml";
  std::string error;
  ASSERT_TRUE(PropertyList::writeFile(original, file.string(), &error)) << error;

  PropertyList::Result back = PropertyList::readFile(file.string());
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(*back.value, original);  // deep, kind-sensitive equality

  // These checks repeat part of the equality above on purpose, so that a lost kind is reported by
  // its key. The sign of zero needs its own check, because -0.0 == 0.0 is true for doubles and
  // only signbit tells them apart.
  const Dictionary& pref = back.value->toDictionary().dictionary("Preference");
  EXPECT_TRUE(pref.get("WholeReal").isReal());
  EXPECT_TRUE(pref.get("Count").isInteger());
  EXPECT_TRUE(pref.get("Enabled").isBool());
  EXPECT_TRUE(std::signbit(pref.real("NegativeZero")));
  const Array& mixed = back.value->toDictionary().array("Mixed");
  // The size is asserted, not just expected, because the lines below index into the array. The
  // first four elements all stand for one or true, so nothing but their kind tells them apart.
  ASSERT_EQ(mixed.size(), 6u);
  EXPECT_EQ(mixed[0].kind(), Value::Kind::Integer);
  EXPECT_EQ(mixed[1].kind(), Value::Kind::Real);
  EXPECT_EQ(mixed[2].kind(), Value::Kind::Bool);
  EXPECT_EQ(mixed[3].kind(), Value::Kind::String);

  // An array at the root works too.
  std::optional<std::string> text = PropertyList::write(Value(Array{Value(1.5), Value("x")}));
  ASSERT_TRUE(text);
  EXPECT_EQ(*PropertyList::read(*text).value, Value(Array{Value(1.5), Value("x")}));
}

TEST(PropertyList, NonFiniteRealsRoundTrip) {
  const double inf = std::numeric_limits<double>::infinity();
  std::optional<std::string> text =
      PropertyList::write(Value(Array{Value(std::nan("")), Value(inf), Value(-inf)}));
  // Stops the test here if writing failed, since dereferencing an empty optional is undefined.
  ASSERT_TRUE(text);
  PropertyList::Result back = PropertyList::read(*text);
  ASSERT_TRUE(back.ok()) << back.error;
  const Array& a = back.value->toArray();
  ASSERT_EQ(a.size(), 3u);
  // NaN is unequal to everything, itself included, so the list cannot be compared as a whole the
  // way the other round trips are. This element is tested with isnan, and the infinities below can
  // use plain equality.
  EXPECT_TRUE(a[0].isReal() && std::isnan(a[0].toReal()));
  EXPECT_EQ(a[1].toReal(), inf);
  EXPECT_EQ(a[2].toReal(), -inf);
}

TEST(PropertyList, WritesThePlatformLayoutWithTabs) {
  Dictionary d{{"A", 1}, {"B", Array{Value(true), Value(0.5)}}, {"C", Dictionary{}}, {"D", Data{0, 1, 2}}};
  std::optional<std::string> text = PropertyList::write(Value(d));
  ASSERT_TRUE(text);
  // Pins the exact bytes. The root dictionary is not indented and its children take one tab, with
  // one more for each level below. An empty dictionary becomes a self-closing tag, and the base64
  // line sits at the same depth as its data tags. Bytes 0, 1, 2 are the bits 000000 000000 000100
  // 000010, which spell AAEC.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist>\n"
      "<plist version=\"1.0\">\n"
      "<dict>\n"
      "\t<key>A</key>\n"
      "\t<integer>1</integer>\n"
      "\t<key>B</key>\n"
      "\t<array>\n"
      "\t\t<true/>\n"
      "\t\t<real>0.5</real>\n"
      "\t</array>\n"
      "\t<key>C</key>\n"
      "\t<dict/>\n"
      "\t<key>D</key>\n"
      "\t<data>\n"
      "\tAAEC\n"
      "\t</data>\n"
      "</dict>\n"
      "</plist>\n";
  EXPECT_EQ(*text, expected);
}

TEST(PropertyList, ReadsHandWrittenFileWithEveryElementKind) {
  PropertyList::Result r =
      PropertyList::readFile((testenv::sourceDir() / "platform/foundation/fixtures/AllKinds.plist").string());
  ASSERT_TRUE(r.ok()) << r.error;
  const Dictionary& d = r.value->toDictionary();
  // The accented letters are given as UTF-8 bytes. The literal is split before "code" because a
  // hex escape takes in every hex digit that follows, and the c would otherwise become part of
  // \xAF.
  EXPECT_EQ(d.string("Name"), "Flatbed & Film <A4> \"quoted\" \xC3\xA9t\xC3\xA9 \xC3\xBCn\xC3\xAF" "code");
  EXPECT_TRUE(d.get("Empty").isString() && d.string("Empty").empty());
  EXPECT_TRUE(d.get("SelfClosed").isString() && d.string("SelfClosed").empty());
  EXPECT_EQ(d.get("Count"), Value(42));
  EXPECT_EQ(d.get("Negative"), Value(-7));
  EXPECT_EQ(d.get("Big"), Value(std::numeric_limits<long long>::max()));
  EXPECT_EQ(d.get("Hex"), Value(31));
  EXPECT_EQ(d.get("Gamma"), Value(2.2));
  // The expected value is built from a double, so an integer 300 would not match under the
  // kind-sensitive equality.
  EXPECT_EQ(d.get("WholeReal"), Value(300.0));
  EXPECT_EQ(d.get("Exponent"), Value(-1.5e-3));
  EXPECT_EQ(d.get("On"), Value(true));
  EXPECT_EQ(d.get("Off"), Value(false));
  // Expects the bytes 0 to 65 in order. As 66 is a multiple of 3, their base64 form is 88
  // characters with no padding.
  Data expected(66);
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(d.get("Bytes"), Value(expected));
  EXPECT_EQ(d.get("NoBytes"), Value(Data{}));
  EXPECT_EQ(d.get("Saved"), Value(Date{1709214330}));
  EXPECT_EQ(d.get("List"), Value(Array{Value(1), Value(1.0), Value(true), Value("1"), Value(Array{}),
                                       Value(Dictionary{})}));
  EXPECT_EQ(d.dictionary("Nested").dictionary("Inner").get("Depth"), Value(3));
  // The checks above look up 17 different keys, so this count shows that the reader added no entry
  // and merged none.
  EXPECT_EQ(d.size(), 17u);
}

TEST(PropertyList, EveryTruncationOfAFileIsAnError) {
  std::optional<std::string> text = PropertyList::write(Value(settingsLike()));
  ASSERT_TRUE(text);
  // Finds the offset just past the closing tag. What the writer puts after it is only a line end,
  // and a document cut there is still whole, so prefixes count as truncated only below this
  // length.
  const std::size_t complete = text->rfind("</plist>") + std::string("</plist>").size();
  // Goes from the empty text up to the one that lacks just the final '>'. Each prefix is parsed
  // from its start, so the time grows with the square of the document's length; keep that in mind
  // when adding to settingsLike().
  for (std::size_t length = 0; length < complete; ++length) {
    PropertyList::Result r = PropertyList::read(std::string_view(*text).substr(0, length));
    ASSERT_FALSE(r.ok()) << "a prefix of " << length << " bytes was accepted";
    ASSERT_FALSE(r.error.empty());
  }
  // The counterpart of the loop: the first length that it leaves out must read, which shows that
  // the bound is exact.
  EXPECT_TRUE(PropertyList::read(std::string_view(*text).substr(0, complete)).ok());
}

TEST(PropertyList, MalformedDocumentsAreErrors) {
  // Most cases share this valid frame, so the body between head and tail is what makes the
  // document fail.
  const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  const std::string tail = "</plist>";
  // The 5000 opening tags are matched by 5000 closing ones, so the document is well formed and the
  // depth alone can be the reason to refuse it.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<array>";
  for (int i = 0; i < 5000; ++i) deep += "</array>";
  // Several cases are close to valid, so a lenient parser would let them through: "12abc" starts
  // with a number, "AAE" is one character short of a base64 group of four, 18446744073709551616 is
  // 2^64, and 30 February has the right shape but does not exist.
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"garbage", "\x89PNG\r\n\x1a\n\x00\x01 not xml at all"},
      {"unknown element", head + "<dict><key>a</key><float>1</float></dict>" + tail},
      {"key without value", head + "<dict><key>a</key></dict>" + tail},
      {"value without key", head + "<dict><integer>1</integer></dict>" + tail},
      {"two keys", head + "<dict><key>a</key><key>b</key><integer>1</integer></dict>" + tail},
      {"bad integer", head + "<array><integer>12abc</integer></array>" + tail},
      {"empty integer", head + "<array><integer></integer></array>" + tail},
      {"integer overflow", head + "<array><integer>18446744073709551616</integer></array>" + tail},
      {"bad real", head + "<array><real>1.5.5</real></array>" + tail},
      {"bad base64", head + "<array><data>AA*A</data></array>" + tail},
      {"base64 cut short", head + "<array><data>AAE</data></array>" + tail},
      {"bad date", head + "<array><date>2024-02-30T00:00:00Z</date></array>" + tail},
      {"date without zone", head + "<array><date>2024-02-01T00:00:00</date></array>" + tail},
      {"text in true", head + "<array><true>yes</true></array>" + tail},
      {"element in string", head + "<array><string>a<b/>c</string></array>" + tail},
      {"loose text", head + "<dict>hello<key>a</key><true/></dict>" + tail},
      {"scalar root", head + "<string>x</string>" + tail},
      {"two roots", head + "<dict/><dict/>" + tail},
      {"empty plist", head + tail},
      {"mismatched tags", head + "<dict></array>" + tail},
      {"content after root", head + "<dict/>" + tail + "<dict/>"},
      {"nesting too deep", head + deep + tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PropertyList::Result r = PropertyList::read(c.body);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.error.empty());
  }
}

// An integer past 64 bits: a reader that asks for it gets the number's text as written, any other
// reader finds the document unreadable, as ever; integers that fit read alike for both, and text
// that is no whole number stays an error for both.
TEST(PropertyList, AnIntegerPastSixtyFourBitsIsKeptAsWrittenOnlyWhenAsked) {
  const auto doc = [](const std::string& integer) {
    return "<plist version=\"1.0\"><dict><key>n</key><integer>" + integer + "</integer></dict></plist>";
  };
  const struct {
    std::string written;
    // The text expected back: the spaces around the number are dropped, while its sign, even a
    // plus, stays.
    std::string kept;  // empty: fits 64 bits
  } large[] = {{"18446744073709551616", "18446744073709551616"},
               {" 18446744073709551617 ", "18446744073709551617"},
               {"-18446744073709551616", "-18446744073709551616"},
               {"+99999999999999999999999999999999", "+99999999999999999999999999999999"}};
  for (const auto& l : large) {
    SCOPED_TRACE(l.written);
    EXPECT_FALSE(PropertyList::read(doc(l.written)).ok()) << "unreadable to a reader that did not ask";
    const PropertyList::Result kept = PropertyList::read(doc(l.written), PropertyList::Integers::KeepLarge);
    ASSERT_TRUE(kept.ok()) << kept.error;
    const Value& n = kept.value->toDictionary()["n"];
    // The oversized number is carried as an object inside the Value, so a caller has to ask for
    // LargeInteger by type to see it. The toInteger() check below shows that other callers get 0
    // and not a cut-off number.
    const auto text = n.toObject<PropertyList::LargeInteger>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, l.kept);
    EXPECT_EQ(n.toInteger(), 0) << "no coercing reader takes it for a number";
  }
  // From 2^63 to 2^64 - 1: past the signed range, so kept as written for a reader that asks,
  // never a negative number; the program's own readers still take the bits, as before.
  const struct {
    std::string written;
    // The same 64 bits read as signed: 2^63 has only the top bit set, which is the smallest long
    // long, and 2^64 - 1 has all bits set, which is -1.
    long long bits;
  } unsignedOnly[] = {{"9223372036854775808", std::numeric_limits<long long>::min()},
                      {"18446744073709551615", -1},
                      {"0xFFFFFFFFFFFFFFFF", -1}};
  for (const auto& u : unsignedOnly) {
    SCOPED_TRACE(u.written);
    const PropertyList::Result kept = PropertyList::read(doc(u.written), PropertyList::Integers::KeepLarge);
    ASSERT_TRUE(kept.ok()) << kept.error;
    const auto text = kept.value->toDictionary()["n"].toObject<PropertyList::LargeInteger>();
    ASSERT_TRUE(text) << "not read as a negative number";
    // The spelling is kept and not just the amount, so the hexadecimal case comes back in
    // hexadecimal.
    EXPECT_EQ(text->text, u.written);
    const PropertyList::Result plain = PropertyList::read(doc(u.written));
    ASSERT_TRUE(plain.ok()) << plain.error;
    EXPECT_EQ(plain.value->toDictionary()["n"], Value(u.bits));
  }
  // The first two are the largest and smallest signed 64-bit values, right next to the range that
  // is kept as text. At these edges both ways of reading must still give an ordinary integer.
  for (const std::string fits : {"9223372036854775807", "-9223372036854775808", "42"}) {
    SCOPED_TRACE(fits);
    const PropertyList::Result plain = PropertyList::read(doc(fits));
    const PropertyList::Result kept = PropertyList::read(doc(fits), PropertyList::Integers::KeepLarge);
    ASSERT_TRUE(plain.ok() && kept.ok());
    EXPECT_EQ(*plain.value, *kept.value);
    EXPECT_TRUE(kept.value->toDictionary()["n"].isInteger());
  }
  // Asking for large integers does not loosen the syntax. 1e30 is a whole amount but not written
  // as plain digits, and a hexadecimal number wider than 64 bits is refused although a decimal one
  // of that size is kept.
  for (const std::string bad : {"12a", "1e30", "", "0x1ffffffffffffffffff", "--1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(PropertyList::read(doc(bad), PropertyList::Integers::KeepLarge).ok());
  }
}

TEST(PropertyList, MissingGarbageAndTruncatedFilesLeaveTheCallersDefaults) {
  fs::path folder = testenv::freshFolder("plist-bad");
  std::optional<std::string> good = PropertyList::write(Value(Dictionary{{"Resolution", 600}}));
  ASSERT_TRUE(good);
  testenv::writeFile(folder / "garbage.plist", "this is not a property list");
  testenv::writeFile(folder / "truncated.plist", good->substr(0, good->size() / 2));
  testenv::writeFile(folder / "empty.plist", "");

  for (const char* name : {"missing.plist", "garbage.plist", "truncated.plist", "empty.plist"}) {
    SCOPED_TRACE(name);
    // The default of 300 differs from the 600 in the written file, so a partly read file that was
    // taken as good would show up in the last check.
    Dictionary settings{{"Resolution", 300}};
    PropertyList::Result r = PropertyList::readFile((folder / name).string());
    if (r.ok()) settings = r.value->toDictionary();
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(name), std::string::npos) << r.error;  // the error names the file
    EXPECT_EQ(settings.integer("Resolution"), 300);
  }
  EXPECT_FALSE(PropertyList::readFile(folder.string()).ok());  // a folder is not a file
}

// A well-formed document padded to the size limit reads; one byte more is refused unread.
TEST(PropertyList, AFilePastTheSizeLimitIsRefusedUnread) {
  fs::path folder = testenv::freshFolder("plist-large");
  std::string text = *PropertyList::write(Value(Dictionary{{"Resolution", 600}}));
  // Pads with line ends up to exactly the limit. XML allows white space after the root element, so
  // the document stays valid and its size is the only thing under test.
  text.resize(PropertyList::kMaxFileBytes, '\n');
  testenv::writeFile(folder / "at-limit.plist", text);
  EXPECT_TRUE(PropertyList::readFile((folder / "at-limit.plist").string()).ok());

  text.push_back('\n');
  testenv::writeFile(folder / "past-limit.plist", text);
  PropertyList::Result r = PropertyList::readFile((folder / "past-limit.plist").string());
  EXPECT_FALSE(r.ok());
  // The wording matters here: it tells a refusal for size from a parse error, which would also
  // make ok() false.
  EXPECT_NE(r.error.find("more than"), std::string::npos) << r.error;

  // A file that claims gigabytes (sparse) is refused as quickly, with nothing allocated for it.
  fs::resize_file(folder / "past-limit.plist", std::uintmax_t{8} << 30);
  EXPECT_FALSE(PropertyList::readFile((folder / "past-limit.plist").string()).ok());
}

TEST(PropertyList, ValuesThatCannotBeWrittenFailTheWholeWrite) {
  const struct {
    const char* what;
    // Some bad values stand after a good element or two dictionaries deep, so a writer that
    // skipped them or stopped early would still have something to show. In the invalid UTF-8 case,
    // 0xC3 announces a two-byte character but 0x28 is no continuation byte.
    Value value;
  } cases[] = {
      {"object", Value(Dictionary{{"a", Dictionary{{"carrier", Value::object(std::make_shared<int>(5))}}}})},
      {"pointer", Value(Array{Value(1), Value::pointer(nullptr)})},
      {"rect", Value(Dictionary{{"frame", Rect(1, 2, 3, 4)}})},
      {"null in array", Value(Array{Value(1), Value()})},
      {"control character", Value(Dictionary{{"s", std::string("bell\x07")}})},
      {"control character in key", Value(Dictionary{{std::string("k\x01"), 1}})},
      {"invalid UTF-8", Value(Array{Value(std::string("\xC3\x28"))})},
      {"date too late", Value(Array{Value(Date{1e13})})},
      {"scalar root", Value(5)},
  };
  fs::path file = testenv::freshFolder("plist-unwritable") / "Favorite.xml";
  const std::string old = *PropertyList::write(Value(Dictionary{{"Kept", true}}));
  // Puts a good file in place first, so that each failed writeFile below can be shown to leave its
  // bytes alone.
  testenv::writeFile(file, old);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(PropertyList::write(c.value, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(PropertyList::writeFile(c.value, file.string()));
    EXPECT_EQ(testenv::readFile(file), old);
  }
  // Counts the folder's entries. One means that just the target is there and the failed writes
  // left no other file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);

  // A null dictionary entry is the same as a missing one and is simply left out.
  std::optional<std::string> text = PropertyList::write(Value(Dictionary{{"gone", Value()}, {"here", 1}}));
  ASSERT_TRUE(text);
  EXPECT_EQ(*PropertyList::read(*text).value, Value(Dictionary{{"here", 1}}));
}

TEST(PropertyList, FailedAtomicWriteLeavesTheOldFileWhole) {
  fs::path folder = testenv::freshFolder("plist-atomic");
  fs::path file = folder / "InitSetting.xml";
  const Value oldValue(Dictionary{{"Version", 1}});
  ASSERT_TRUE(PropertyList::writeFile(oldValue, file.string()));
  const std::string old = testenv::readFile(file);

  // A new version far larger than the file-size limit: the write fails part-way through.
  Dictionary big;
  // 2000 texts of 100 characters come to at least 200,000 bytes, far beyond the 4096 allowed
  // below.
  for (int i = 0; i < 2000; ++i) big.set("Key" + std::to_string(i), std::string(100, 'x'));
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. With the signal ignored, a write past the limit fails
  // with EFBIG instead, and that is the failure writeFile has to report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowers only the soft limit. The hard limit stays as it was, so an unprivileged process may
  // raise the soft one again afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  // The result is stored and checked later. The limit holds for the whole process, so it and the
  // signal handler are put back before any expectation can fail and print.
  const bool written = PropertyList::writeFile(Value(big), file.string(), &error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(testenv::readFile(file), old);
  EXPECT_EQ(*PropertyList::readFile(file.string()).value, oldValue);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  // A target that is a folder, and a folder that does not exist, fail cleanly too.
  EXPECT_FALSE(PropertyList::writeFile(oldValue, folder.string()));
  // Missing parent folders are an error; writeFile is not expected to create them.
  EXPECT_FALSE(PropertyList::writeFile(oldValue, (folder / "no/such/folder/x.plist").string()));
}

TEST(PropertyList, ReplacingAFileKeepsItsRights) {
  fs::path file = testenv::freshFolder("plist-mode") / "Tone.xml";
  ASSERT_TRUE(PropertyList::writeFile(Value(Array{}), file.string()));
  // 0640 is unlike the 0644 that a new file gets under the common umask of 022, so a replacement
  // that took default rights would be noticed.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(PropertyList::writeFile(Value(Array{Value(1)}), file.string()));
  // The word struct is needed, because the function of the same name hides the type.
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask removes the file-type bits from st_mode and leaves the permission bits together with
  // set-user-ID, set-group-ID and sticky.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Shows that the second write took effect, as unchanged rights would also be seen if the file
  // had never been replaced.
  EXPECT_EQ(*PropertyList::readFile(file.string()).value, Value(Array{Value(1)}));
}

}  // namespace
}  // namespace fnd
