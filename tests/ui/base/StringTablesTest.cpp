// Our own resources: a key written twice silently loses one of its values (the reader keeps the
// later entry), which is how merged branches have gone wrong before: two messages under one
// number, one of them never shown. So the raw text of every table and property list is read
// here, never through the readers that would hide it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QXmlStreamReader>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "foundation/Bundle.h"
#include "ui/base/MessageCatalogue.h"
#include "ui/base/PVLocalizedString.h"

namespace {

namespace fs = std::filesystem;

// Every file of the program's resources with one of the extensions.
std::vector<fs::path> resourceFiles(std::initializer_list<std::string_view> extensions) {
  std::vector<fs::path> files;
  for (const auto& file : fs::recursive_directory_iterator(testenv::sourceDir().parent_path() / "resources")) {
    const std::string ext = file.path().extension().string();
    if (file.is_regular_file() && std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
      files.push_back(file.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The keys a table's text gives more than once: "key" on lines a and b.
std::vector<std::string> tableKeysGivenTwice(const std::string& text) {
  const std::regex entry(R"re(^\s*"((?:[^"\\]|\\.)*)"\s*=)re");
  std::map<std::string, int> firstLine;
  std::vector<std::string> twice;
  std::istringstream lines(text);
  std::string line;
  for (int n = 1; std::getline(lines, line); ++n) {
    std::smatch m;
    if (!std::regex_search(line, m, entry)) continue;
    const auto [it, fresh] = firstLine.emplace(m[1].str(), n);
    if (!fresh) twice.push_back("\"" + m[1].str() + "\" on lines " + std::to_string(it->second) + " and " + std::to_string(n));
  }
  return twice;
}

// The keys a property list's text gives more than once in one dictionary, read token by token:
// "key" on lines a and b. A text that is no well-formed XML says so.
std::vector<std::string> propertyListKeysGivenTwice(const std::string& text) {
  QXmlStreamReader xml(QByteArray::fromStdString(text));
  // One entry per open element: a dictionary's keys with their lines, nothing for any other.
  std::vector<std::optional<std::map<std::string, qint64>>> open;
  std::vector<std::string> twice;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (xml.name() == QLatin1String("key")) {
        const qint64 line = xml.lineNumber();
        const std::string key = xml.readElementText().toStdString();  // its end element read too
        if (open.empty() || !open.back()) continue;
        const auto [it, fresh] = open.back()->emplace(key, line);
        if (!fresh)
          twice.push_back("\"" + key + "\" on lines " + std::to_string(it->second) + " and " + std::to_string(line));
        continue;
      }
      open.push_back(xml.name() == QLatin1String("dict") ? std::optional<std::map<std::string, qint64>>(std::in_place)
                                                         : std::nullopt);
    } else if (token == QXmlStreamReader::EndElement && !open.empty()) {
      open.pop_back();
    }
  }
  if (xml.hasError()) twice.push_back("not well-formed: " + xml.errorString().toStdString());
  return twice;
}

TEST(StringTables, EveryKeyIsGivenOnceInEachTable) {
  const std::vector<fs::path> tables = resourceFiles({".strings"});
  for (const fs::path& table : tables)
    for (const std::string& twice : tableKeysGivenTwice(testenv::readFile(table)))
      ADD_FAILURE() << table.lexically_relative(testenv::sourceDir().parent_path()).string() << ": " << twice;
  EXPECT_GE(tables.size(), 6u);
}

// The message catalogue, the device list, the model parameters, the bundles' descriptions: each
// dictionary names each of its keys once.
TEST(StringTables, EveryKeyIsGivenOnceInEachDictionaryOfEveryPropertyList) {
  std::size_t lists = 0;
  for (const fs::path& file : resourceFiles({".plist", ".xml"})) {
    const std::string text = testenv::readFile(file);
    if (text.find("<plist") == std::string::npos) continue;
    ++lists;
    for (const std::string& twice : propertyListKeysGivenTwice(text))
      ADD_FAILURE() << file.lexically_relative(testenv::sourceDir().parent_path()).string() << ": " << twice;
  }
  EXPECT_GE(lists, 10u);
}

// The check itself, on small texts: nested dictionaries and arrays of them are each their own,
// and the same key in two of them is no fault.
TEST(StringTables, TheDuplicateKeyCheckSeesEachDictionaryApart) {
  const std::string head = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n";
  const struct {
    const char* name;
    std::string text;
    std::size_t twice;
  } cases[] = {
      {"apart", head + "<dict><key>a</key><dict><key>a</key><string>x</string></dict>"
                       "<key>b</key><array><dict><key>a</key><true/></dict><dict><key>a</key><true/></dict></array>"
                       "</dict></plist>",
       0},
      {"top level", head + "<dict><key>1221</key><string>x</string>\n<key>1221</key><string>y</string></dict></plist>", 1},
      {"nested", head + "<dict><key>d</key><dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer>"
                        "</dict></dict></plist>",
       1},
      {"after a nested one", head + "<dict><key>a</key><dict/><key>a</key><dict></dict></dict></plist>", 1},
      {"broken", head + "<dict><key>a</key>", 1},
  };
  for (const auto& k : cases) EXPECT_EQ(propertyListKeysGivenTwice(k.text).size(), k.twice) << k.name;
  EXPECT_EQ(tableKeysGivenTwice("\"A\" = \"1\";\n/* \"A\" = */\n\"B\" = \"2\";\n \"A\" = \"3\";\n").size(), 1u);
}

// Every source file of the program, by its path inside the source tree.
std::map<std::string, std::string> programSources() {
  const fs::path root = testenv::sourceDir().parent_path();
  std::map<std::string, std::string> sources;
  for (const char* folder : {"launcher", "datasource", "ui", "platform"})
    for (const auto& file : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = file.path().extension().string();
      if (ext == ".cpp" || ext == ".h") sources[fs::relative(file.path(), root).string()] = testenv::readFile(file.path());
    }
  return sources;
}

// The matches of `pattern` in `text`, the same std::sregex_iterator gives, for a pattern whose
// every match begins with one of `starts`: the pattern is tried only where one of them stands.
// The library's own search tries it at every character of the program's sources, which took a
// sanitizer build on a busy machine past the test's time limit.
struct Found {
  std::ptrdiff_t at;  // where the match begins in `text`
  std::smatch match;
};
std::vector<Found> matchesFrom(const std::string& text, const std::regex& pattern,
                               const std::vector<std::string_view>& starts) {
  std::vector<std::size_t> places;
  for (const std::string_view start : starts)
    for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1))
      places.push_back(at);
  std::sort(places.begin(), places.end());
  std::vector<Found> found;
  std::size_t next = 0;  // as the iterator does, a match is looked for only after the last one
  for (const std::size_t at : places) {
    if (at < next) continue;
    std::smatch m;
    auto flags = std::regex_constants::match_continuous;
    if (at > 0) flags |= std::regex_constants::match_prev_avail;  // \b sees the character before
    if (!std::regex_search(text.begin() + std::ptrdiff_t(at), text.end(), m, pattern, flags)) continue;
    next = at + std::size_t(m.length(0));
    found.push_back({std::ptrdiff_t(at), std::move(m)});
  }
  return found;
}

// What every key of ours begins with, quoted.
const std::vector<std::string_view> kQuotedKeyStarts = {"\"ID",         "\"PVTO",  "\"PAPERSIZE", "\"OUTPUTSIZE",
                                                        "\"EIMS",       "\"SOUND", "\"SELFTESTDLG"};

std::string lineOf(const std::string& text, std::ptrdiff_t offset) {
  return std::to_string(1 + std::count(text.begin(), text.begin() + offset, '\n'));
}

// A key is shown as its own name when no table of ours gives it a text.
bool hasText(const Quirel_PVLocalizedString& strings, const std::string& key, const std::string& table) {
  const std::optional<std::string> text = strings.ls_localizedStringForKey(key, table);
  return text && *text != key && *text != Quirel_PVLocalizedString::kNone && !text->empty();
}

// Every key written in the program's sources has a text of ours: in the table its look-up names
// where the call names one, else in one of the tables; every message number a message call
// passes is in the catalogue.
TEST(StringTables, EveryKeyTheProgramPassesHasAText) {
  const Quirel_PVLocalizedString strings(fnd::Bundle::main().identifier());
  const std::vector<std::string> tables = {"Message", "UserInterface", "PictavoTrivo", "ToolTips"};
  const std::regex key(R"re("((?:ID[A-Z]*|PVTO|PAPERSIZE|OUTPUTSIZE|EIMS|SOUND|SELFTESTDLG)_[A-Z0-9_]*[A-Z0-9])")re");
  // Questions that name their table by number (1: "Message", else "UserInterface"), and
  // look-ups that name it outright.
  const std::regex numbered(R"re(\b(?:initWithLStringKey|askQuestion)\(\s*"([^"]+)",\s*(\d))re");
  const std::regex named(R"re(\bls_localizedStringForKey\(\s*"([^"]+)",\s*"([^"]+)"\s*\))re");
  // The first argument of the calls that take a message number; any number in it (both arms
  // of a choice) is one the call may pass.
  const std::regex messageCall(
      R"re((?:\b(?:showMessage|MES_ShowMessageAndNumberMainThreadMode|MES_ShowMessageAndNumberWithArguments|)re"
      R"re(MES_NetworkErrorMessageAndNumberMainThreadMode|MES_GetMessageStringAndInfomation|)re"
      R"re(clearPreviewWithMessageID|initWithMessageID|message)|MessagePort::show)\(([^,;]*))re");
  const std::vector<std::string_view> kMessageCalls = {"showMessage",
                                                       "MES_ShowMessageAndNumberMainThreadMode",
                                                       "MES_ShowMessageAndNumberWithArguments",
                                                       "MES_NetworkErrorMessageAndNumberMainThreadMode",
                                                       "MES_GetMessageStringAndInfomation",
                                                       "clearPreviewWithMessageID",
                                                       "initWithMessageID",
                                                       "message",
                                                       "MessagePort::show"};
  const std::regex number(R"re((?:^|[^\w.])(\d{3,5})(?![\w.]))re");

  std::optional<fnd::Dictionary> catalogue = Quirel_MessageCatalogue::read();
  ASSERT_TRUE(catalogue);
  const fnd::Dictionary& numbers = catalogue->dictionary(Quirel_MessageCatalogue::kLocalizeStringKey);

  std::set<std::string> keys, messageNumbers;
  for (const auto& [path, text] : programSources()) {
    for (const auto& [at, m] : matchesFrom(text, key, kQuotedKeyStarts)) {
      keys.insert(m[1]);
      const bool anywhere =
          std::any_of(tables.begin(), tables.end(), [&](const std::string& t) { return hasText(strings, m[1], t); });
      EXPECT_TRUE(anywhere) << path << ":" << lineOf(text, at) << ": \"" << m[1] << "\"";
    }
    for (const auto& [at, m] : matchesFrom(text, numbered, {"initWithLStringKey", "askQuestion"})) {
      const std::string table = m[2] == "1" ? "Message" : "UserInterface";
      EXPECT_TRUE(hasText(strings, m[1], table))
          << path << ":" << lineOf(text, at) << ": \"" << m[1] << "\" in " << table;
    }
    for (const auto& [at, m] : matchesFrom(text, named, {"ls_localizedStringForKey"}))
      EXPECT_TRUE(hasText(strings, m[1], m[2]))
          << path << ":" << lineOf(text, at) << ": \"" << m[1] << "\" in " << m[2];
    for (const auto& [at, m] : matchesFrom(text, messageCall, kMessageCalls)) {
      const std::string first = m[1];
      for (std::sregex_iterator n(first.begin(), first.end(), number), end; n != end; ++n) {
        messageNumbers.insert((*n)[1]);
        const std::string k = numbers.string((*n)[1].str());
        EXPECT_TRUE(!k.empty() && hasText(strings, k, "Message"))
            << path << ":" << lineOf(text, at) << ": message " << (*n)[1];
      }
    }
  }
  // The collection itself works: it finds the keys and numbers of well-known calls.
  for (const char* k : {"IDS_ASK_LARGE_BITCOUNT2", "IDS_ASK_LARGE_PICTURE", "IDD_ASK_TEMPLATE_STR"})
    EXPECT_TRUE(keys.count(k)) << k;
  for (const char* n : {"1290", "1118", "1621"}) EXPECT_TRUE(messageNumbers.count(n)) << n;
}

// A key handed as it is to a setter that shows text (a title, a unit, a tool tip, a menu item)
// reaches the screen as the key itself: every such text goes through a table first.
TEST(StringTables, NoKeyIsHandedToAControlAsTheTextItShows) {
  const std::regex shown(
      R"re(\b(?:set[A-Za-z]*(?:Title|String|Text|ToolTip|Tip|Label|Unit)[A-Za-z]*|add[A-Za-z]*WithTitle[A-Za-z]*|)re"
      R"re(initWithTitle)\(\s*"(?:ID[A-Z]*|PVTO|PAPERSIZE|OUTPUTSIZE|EIMS|SOUND|SELFTESTDLG)_[A-Z0-9_]*")re");
  const std::vector<std::string_view> calls = {"set", "add", "initWithTitle"};
  for (const auto& [path, text] : programSources())
    for (const auto& [at, m] : matchesFrom(text, shown, calls))
      ADD_FAILURE() << path << ":" << lineOf(text, at) << ": " << m.str();
  // The search itself finds such a call.
  const std::string sample = R"(box->setUnitString("IDC_DPI_LABEL_STR");)";
  EXPECT_TRUE(std::regex_search(sample, shown));
  EXPECT_EQ(matchesFrom(sample, shown, calls).size(), 1u);
}

}  // namespace
