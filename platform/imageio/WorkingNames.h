#pragma once

// The names of the save's working files beside their pictures: a hidden
// ".<name>.trivolan-<serial>.part", ".whole" once every byte is in and flushed, and the visible name
// a file found that may not be whole is kept under. Shared by the writers and the next save's sweep.

#include <sys/stat.h>

#include <string>

namespace imageio::workingnames {

constexpr const char* kPartSuffix = ".part";
// A new file's working name once every byte is in and flushed: the mark, on the disk itself,
// that a file nobody holds any more is a whole picture, never to be removed. A rename is
// the one mark every file system the program saves to keeps (no extended attributes, no modes,
// no second links needed): the save's own placing relies on it already.
constexpr const char* kWholeSuffix = ".whole";
// In the visible name of a working file found that may not be whole.
constexpr const char* kIncompleteMark = ".may-be-incomplete";
// Between the target's name and the serial: what makes a temporary sibling this program's.
constexpr const char* kPartMark = ".trivolan-";

bool sameEntry(const struct stat& a, const struct stat& b);
bool endsWith(const std::string& name, const char* suffix);
// A hidden "<name>.trivolan-<serial>.part", or its whole name "<...>.whole" when `whole`.
bool ourSiblingName(const std::string& name, bool whole);
bool ourPartName(const std::string& name);
// The name a temporary sibling is written for: "<name>" of ".<name>.trivolan-<serial>.part".
std::string targetOfPart(const std::string& part);
std::string folderOfPath(const std::string& path);
std::string inFolder(const std::string& folder, const std::string& name);
// Where a working file found that may not be whole is kept: "<stem>.may-be-incomplete<extension>"
// of its target, visible, and taking none of the save's numbers.
std::string incompleteName(const std::string& target);

}  // namespace imageio::workingnames
