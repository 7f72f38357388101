// Our own string tables: a key written twice silently loses one of its texts (the later entry
// wins), which is how merged branches have gone wrong before. Each table must give every key once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "foundation/Bundle.h"
#include "ui/base/MessageCatalogue.h"
#include "ui/base/PVLocalizedString.h"

namespace {

namespace fs = std::filesystem;

TEST(StringTables, EveryKeyIsGivenOnceInEachTable) {
  const fs::path folder = testenv::sourceDir().parent_path() / "resources/en.lproj";
  const std::regex entry(R"re(^\s*"((?:[^"\\]|\\.)*)"\s*=)re");
  int tables = 0;
  for (const auto& file : fs::directory_iterator(folder)) {
    if (file.path().extension() != ".strings") continue;
    ++tables;
    std::map<std::string, int> firstLine;
    std::istringstream lines(testenv::readFile(file.path()));
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, entry)) continue;
      const auto [it, fresh] = firstLine.emplace(m[1].str(), n);
      EXPECT_TRUE(fresh) << file.path().filename().string() << ": \"" << m[1].str() << "\" on lines " << it->second
                         << " and " << n;
    }
  }
  EXPECT_GE(tables, 4);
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
