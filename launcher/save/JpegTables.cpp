/*
 * Shortens the header of a JPEG by joining its table segments, leaving the scan data alone. Two
 * lookups walk the header and yield the offsets of the scan and of the first table; a caller
 * passes those offsets on to the merge, with 0 meaning nothing was found. The merge copies the
 * bytes before the first table as they are, rebuilds the segments from there to the scan in
 * memory, and then writes that header plus the untouched tail to a new file.
 */
#include "launcher/save/JpegTables.h"

#include <vector>

#include "imageio/AtomicFile.h"
#include "launcher/save/ExifSegment.h"

namespace {

// Offsets count from the start of the buffer the list was made for, so a list must travel with its
// own buffer: after a merge pass the old list no longer fits the new bytes.
struct Segment {
  std::uint8_t marker;
  std::size_t offset;  // of the 0xFF
  std::size_t end;     // just past the segment
};

std::size_t readBe16(const std::uint8_t* p) { return std::size_t(p[0]) << 8 | p[1]; }

// These markers have no length field; reading one would take the next segment's bytes for a length
// and lose the walk.
bool markerStandsAlone(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9); }

// The segments of head[from, to) in order; false when something between them is not a
// segment (the bytes are then not ours to rearrange).
bool segmentsOf(const std::vector<std::uint8_t>& head, std::size_t from, std::size_t to, std::vector<Segment>* out) {
  std::size_t i = from;
  while (i < to) {
    if (i + 2 > to || head[i] != 0xFF) return false;
    const std::uint8_t marker = head[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (markerStandsAlone(marker)) {
      out->push_back({marker, i, i + 2});
      i += 2;
      continue;
    }
    if (i + 4 > to) return false;
    // The length counts its own two bytes but not the marker: FF DB 00 43 at offset 20 gives 20 +
    // 2 + 67 = 89.
    const std::size_t end = i + 2 + readBe16(head.data() + i + 2);
    // A length below 2 is refused too, which keeps the payload sum in mergeKind (end - offset - 4)
    // from wrapping below zero.
    if (end > to || end < i + 4) return false;
    out->push_back({marker, i, end});
    i = end;
  }
  return true;
}

// The segments of the whole head read by SM_ReadJpegHeader, up to its start of scan.
std::vector<Segment> headSegments(const std::vector<std::uint8_t>& head) {
  std::vector<Segment> out;
  std::size_t i = 0;
  while (i + 4 <= head.size()) {
    // Unlike segmentsOf, this walk steps over stray bytes one at a time until a marker turns up.
    if (head[i] != 0xFF || head[i + 1] == 0xFF) {
      ++i;
      continue;
    }
    const std::uint8_t marker = head[i + 1];
    if (markerStandsAlone(marker)) {
      out.push_back({marker, i, i + 2});
      i += 2;
      continue;
    }
    const std::size_t end = i + 2 + readBe16(head.data() + i + 2);
    out.push_back({marker, i, end});
    // Scan data follows this segment and is not made of segments, so the walk must end here.
    if (marker == 0xDA) break;
    i = end;
  }
  return out;
}

// Rebuilds the segments of one kind: the first carries every table of its kind.
void mergeKind(const std::vector<std::uint8_t>& in, const std::vector<Segment>& list, std::uint8_t kind,
               std::vector<std::uint8_t>* out, std::vector<Segment>* outList) {
  std::size_t count = 0, payload = 0;
  for (const Segment& s : list)
    if (s.marker == kind) ++count, payload += s.end - s.offset - 4;
  // The length field is 16 bits wide and includes itself, hence the 2. Two segments of length 67
  // carry 65 bytes each: 130 of payload, a new length of 132 (00 84), and 134 bytes in place of
  // 138.
  const bool merge = count > 1 && payload + 2 <= SM_JPEG_SEGMENT_MAX;
  bool first = true;
  for (const Segment& s : list) {
    const std::size_t at = out->size();
    if (!merge || s.marker != kind) {
      out->insert(out->end(), in.begin() + std::ptrdiff_t(s.offset), in.begin() + std::ptrdiff_t(s.end));
      outList->push_back({s.marker, at, out->size()});
      continue;
    }
    // The first segment of the kind has already taken in this one's tables.
    if (!first) continue;
    first = false;
    const std::size_t length = payload + 2;
    out->insert(out->end(), {0xFF, kind, std::uint8_t(length >> 8), std::uint8_t(length & 0xFF)});
    for (const Segment& t : list)
      if (t.marker == kind) out->insert(out->end(), in.begin() + std::ptrdiff_t(t.offset + 4), in.begin() + std::ptrdiff_t(t.end));
    outList->push_back({kind, at, out->size()});
  }
}

}  // namespace

CMResult SM_FindColourScanStart(ICMFILE_CLASS* file, std::uint64_t* scanStart) {
  if (!file || !scanStart) return CM_ERR_BAD_ARGUMENT;
  return CM_Guard([&]() -> CMResult {
    *scanStart = 0;
    std::vector<std::uint8_t> head;
    CM_ThrowIfError(SM_ReadJpegHeader(file, &head));
    for (const Segment& s : headSegments(head)) {
      if (s.marker != 0xDA) continue;
      // Length 12 is what three components need: 2 for the length, 1 for the count, 3 times 2 for
      // the components and 3 closing bytes.
      if (s.offset + 5 <= head.size() && head[s.offset + 2] == 0x00 && head[s.offset + 3] == 0x0C &&
          head[s.offset + 4] == 0x03)
        *scanStart = s.offset;
      break;
    }
    return CM_OK;
  });
}

CMResult SM_FindFirstTableSegment(ICMFILE_CLASS* file, std::uint64_t* firstTable) {
  if (!file || !firstTable) return CM_ERR_BAD_ARGUMENT;
  return CM_Guard([&]() -> CMResult {
    *firstTable = 0;
    std::vector<std::uint8_t> head;
    CM_ThrowIfError(SM_ReadJpegHeader(file, &head));
    for (const Segment& s : headSegments(head)) {
      if (s.marker == 0xDB || s.marker == 0xC4) {
        *firstTable = s.offset;
        break;
      }
    }
    return CM_OK;
  });
}

CMResult SM_MergedJpegHead(ICMFILE_CLASS* in, std::uint64_t firstTable, std::uint64_t scanStart,
                           std::vector<std::uint8_t>* head, std::vector<std::uint8_t>* merged) {
  if (!in || !head || !merged) return CM_ERR_BAD_ARGUMENT;
  return CM_Guard([&]() -> CMResult {
    std::uint64_t size = 0;
    CM_ThrowIfError(in->GetSize(&size));
    // A scanStart of 0, the lookup's answer for no colour scan, is refused here; the 16 MiB limit
    // bounds the allocation below.
    if (scanStart == 0 || scanStart > size || firstTable > scanStart || scanStart > 16u * 1024 * 1024)
      CM_ThrowIfError(SM_ERR_MALFORMED);
    head->assign(static_cast<std::size_t>(scanStart), 0);
    std::size_t got = 0;
    CM_ThrowIfError(in->Seek(0, ICMFILE_CLASS::kFromStart));
    CM_ThrowIfError(in->Read(head->data(), head->size(), &got));
    if (got != head->size()) CM_ThrowIfError(SM_ERR_MALFORMED);

    merged->assign(head->begin(), head->begin() + std::ptrdiff_t(firstTable));
    std::vector<Segment> list;
    if (firstTable != 0 && segmentsOf(*head, std::size_t(firstTable), head->size(), &list)) {
      // Quantisation tables first, then the Huffman tables of the shortened header.
      std::vector<std::uint8_t> dqt;
      std::vector<Segment> dqtList;
      mergeKind(*head, list, 0xDB, &dqt, &dqtList);
      std::vector<Segment> dhtList;
      // The second pass reads the first one's output with that output's own list, and appends
      // after the bytes already in merged.
      mergeKind(dqt, dqtList, 0xC4, merged, &dhtList);
    } else {
      *merged = *head;
    }
    return CM_OK;
  });
}

CMResult SM_MergeJpegTables(const std::string* source, const std::string* target, std::uint64_t firstTable,
                            std::uint64_t scanStart) {
  if (!source || !target) return CM_ERR_BAD_ARGUMENT;
  return CM_Guard([&]() -> CMResult {
    std::unique_ptr<ICMFILE_CLASS> in;
    CM_ThrowIfError(CM_CreateFile(&in));
    CM_ThrowIfError(in->Open(source, ICMFILE_CLASS::kRead));
    std::vector<std::uint8_t> head, merged;
    CM_ThrowIfError(SM_MergedJpegHead(in.get(), firstTable, scanStart, &head, &merged));
    // With a different target the file is still written, even when the header did not change.
    if (merged == head && *source == *target) return CM_OK;

    // A new file rather than an overwrite in place: the merged header is shorter, and the old
    // tail must not stay behind the end-of-image marker.
    imageio::AtomicFile out(*target);
    if (!out.open()) CM_ThrowIfError(CM_ERR_NO_PERMISSION);
    CM_ThrowIfError(SM_WriteBytes(out.fd(), merged.data(), merged.size()));
    // scanStart is an offset in the source, so the shorter header does not shift it. The tail has
    // to be copied before the commit, while the new file is still incomplete.
    CM_ThrowIfError(SM_CopyFileTail(in.get(), scanStart, out.fd()));
    if (!out.commit()) CM_ThrowIfError(CM_ERR_SYSTEM);
    CM_ThrowIfError(in->Close());
    return CM_OK;
  });
}
