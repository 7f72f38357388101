// An ending that cannot wait for the writers any longer (a signal the program did not answer, a
// lost display): a partial file its writer wrote whole, only its flush unfinished, takes its name;
// one cut short is removed; a name taken meanwhile is never replaced; and no partial file is made
// after it. The ending closes the process's files for good, so each run is a child process.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestEnvironment.h"
#include "imageio/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Says a mismatch on the error output, where the parent reads it back.
int check(bool ok, const std::string& what) {
  if (!ok) std::fprintf(stderr, "failed: %s\n", what.c_str());
  return ok ? 0 : 1;
}

// The partial file of `target`, its bytes written; flushed too (its writer wrote it whole) when
// `whole`. Its descriptors stay open, as a writer held in its flush holds them.
void writePart(const fs::path& target, const std::string& bytes, bool whole) {
  const std::string part = imageio::temporarySiblingName(target.string(), "1-test");
  int lock = -1;
  const int fd = imageio::createPartialFile(part, O_WRONLY, &lock);
  if (fd < 0) std::_Exit(3);
  if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::_Exit(4);
  if (whole && !imageio::syncFile(fd, part)) std::_Exit(5);
}

// The names in `folder`, hidden ones included.
std::size_t entriesIn(const fs::path& folder) {
  return std::size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

int endTheFiles(const fs::path& folder) {
  const fs::path whole = folder / "whole.jpg", cut = folder / "cut.jpg", taken = folder / "taken.jpg";
  writePart(whole, "every byte of a picture", true);
  writePart(cut, "half a pict", false);
  writePart(taken, "a picture whose name was taken", true);
  std::ofstream(taken) << "the user's own file";
  const int removed = imageio::endUnfinishedFiles();
  int failures = check(removed == 2, "two partial files removed, " + std::to_string(removed) + " were");
  failures += check(contentsOf(whole) == "every byte of a picture", "the whole picture is on its name");
  failures += check(!fs::exists(cut), "the picture cut short took no name");
  failures += check(contentsOf(taken) == "the user's own file", "a name taken meanwhile is kept as it was");
  failures += check(entriesIn(folder) == 2, "nothing but the two named files is left");
  int lock = -1;
  const int late = imageio::createPartialFile(imageio::temporarySiblingName((folder / "late.jpg").string(), "2-test"),
                                              O_WRONLY, &lock);
  failures += check(late < 0 && errno == ECANCELED, "no partial file is made after the ending");
  return failures;
}

TEST(UnfinishedFilesEnding, WholeFilesTakeTheirNamesTheRestGo) {
  const fs::path folder = testenv::freshFolder("unfinished-files-ending");
  EXPECT_EXIT(std::_Exit(endTheFiles(folder)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
