// An ending that cannot wait for the writers any longer (a signal the program did not answer, a
// lost display): a partial file its writer wrote whole, only its flush unfinished, takes its name;
// one cut short is removed; a name taken meanwhile is never replaced, a new picture then going to
// the next name its writer's caller gives or kept aside; and no partial file is made after it. The ending closes the process's files for good, so each run is a child process.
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
#include <vector>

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
// `whole`. Its descriptors stay open, as a writer held in its flush holds them. With `names`, a
// new file that follows them (see FreeNames.h).
void writePart(const fs::path& target, const std::string& bytes, bool whole,
               const imageio::FreeNames* names = nullptr) {
  const std::string part = imageio::temporarySiblingName(target.string(), "1-test");
  int lock = -1;
  const int fd = imageio::createPartialFile(part, O_WRONLY, &lock);
  if (fd < 0) std::_Exit(3);
  if (names) imageio::setPartialFileFreeNames(lock, *names);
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
  // New pictures whose names were taken meanwhile: one with a next name to go to, one without.
  std::vector<imageio::Placing> told;
  imageio::FreeNames names;
  names.next = [&](const std::string& was) { return was == (folder / "next.jpg").string() ? (folder / "next-2.jpg").string() : ""; };
  names.placed = [&](const imageio::Placing& p) { told.push_back(p); };
  writePart(folder / "next.jpg", "a picture that goes to the next name", true, &names);
  std::ofstream(folder / "next.jpg") << "another program's file";
  writePart(folder / "last.jpg", "a picture with no name left", true, &names);
  std::ofstream(folder / "last.jpg") << "another program's last file";
  const int removed = imageio::endUnfinishedFiles();
  int failures = check(removed == 2, "two partial files removed, " + std::to_string(removed) + " were");
  failures += check(contentsOf(whole) == "every byte of a picture", "the whole picture is on its name");
  failures += check(!fs::exists(cut), "the picture cut short took no name");
  failures += check(contentsOf(taken) == "the user's own file", "a name taken meanwhile is kept as it was");
  failures += check(contentsOf(folder / "next-2.jpg") == "a picture that goes to the next name",
                    "a new picture whose name was taken is under the next name");
  failures += check(contentsOf(folder / "next.jpg") == "another program's file", "the other file is untouched");
  failures += check(contentsOf(folder / "last.trivolan-1-test.jpg") == "a picture with no name left",
                    "a new picture with no name left is kept aside under a visible name");
  failures += check(contentsOf(folder / "last.jpg") == "another program's last file", "the other last file is untouched");
  failures += check(told.size() == 2 && told[0].placed == (folder / "next-2.jpg").string() && !told[0].keptAside &&
                        told[1].placed == (folder / "last.trivolan-1-test.jpg").string() && told[1].keptAside,
                    "each placing elsewhere is told to the caller");
  failures += check(entriesIn(folder) == 6, "nothing but the six named files is left, " + std::to_string(entriesIn(folder)));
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
