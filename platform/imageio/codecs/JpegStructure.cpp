#include "imageio/codecs/JpegStructure.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "foundation/FileCalls.h"

namespace imageio {

// Named apart: the module is built in batches, where another file's helpers share this scope.
namespace jpegstructure {

constexpr std::size_t kBlock = std::size_t(1) << 16;
// A progressive or multi-scan file keeps its coefficients whole while decoded (two bytes a sample
// of every component): bounded, and a file that needs more is not judged, before any of it is
// taken. The program writes none; a check beside a save the user waits for, of a file anyone may
// have put under a working name, takes little memory (32 MiB: a progressive colour photograph of
// some eleven million pixels, subsampled as usual).
constexpr long kMaxMemory = 32L << 20;
// Real progressive files have a few dozen scans; each goes over the whole image again.
constexpr int kMaxScans = 500;

struct Check {
  jpeg_error_mgr err{};
  jpeg_source_mgr src{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  int fd = -1;
  std::uint64_t size = 0;
  std::uint64_t position = 0;  // of the first byte not yet in the buffer
  std::vector<JOCTET> buffer = std::vector<JOCTET>(kBlock);
  CheckBudget* budget = nullptr;
  Wholeness verdict = Wholeness::NotWhole;  // why the decoding was left
};

Check& checkOf(j_common_ptr cinfo) { return *static_cast<Check*>(cinfo->client_data); }

[[noreturn]] void leave(Check& c, Wholeness why) {
  c.verdict = why;
  std::longjmp(c.jump, 1);
}

[[noreturn]] void onError(j_common_ptr cinfo) {
  Check& c = checkOf(cinfo);
  // A memory bound passed is the check's bound, not the file's fault.
  leave(c, cinfo->err->msg_code == JERR_NO_BACKING_STORE ? Wholeness::NotJudged : Wholeness::NotWhole);
}

// Every warning is damage: a scan broken off by a marker, a file cut short, bytes where a marker
// belongs, a restart marker out of turn. The program's own pictures give none.
void onEmit(j_common_ptr cinfo, int level) {
  if (level < 0) leave(checkOf(cinfo), Wholeness::NotWhole);
}

void onProgress(j_common_ptr cinfo) {
  Check& c = checkOf(cinfo);
  if (!c.budget->inTime()) leave(c, Wholeness::NotJudged);
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) leave(c, Wholeness::NotJudged);
}

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr cinfo) {
  Check& c = checkOf(reinterpret_cast<j_common_ptr>(cinfo));
  // The data ran out before the end marker.
  if (c.position >= c.size) leave(c, Wholeness::NotWhole);
  const std::size_t want = c.size - c.position < kBlock ? std::size_t(c.size - c.position) : kBlock;
  if (!c.budget->takeBytes(want)) leave(c, Wholeness::NotJudged);
  // A file that cannot be read is not judged, never taken for one cut short.
  const fnd::FileCalls::Read read = fnd::FileCalls::readAt(c.fd, c.buffer.data(), want, c.position);
  if (read == fnd::FileCalls::Read::Failed) leave(c, Wholeness::NotJudged);
  if (read == fnd::FileCalls::Read::EndOfFile) leave(c, Wholeness::NotWhole);
  c.position += std::uint64_t(want);
  c.src.next_input_byte = c.buffer.data();
  c.src.bytes_in_buffer = want;
  return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count) {
  Check& c = checkOf(reinterpret_cast<j_common_ptr>(cinfo));
  if (count <= 0) return;
  const std::uint64_t skip = std::uint64_t(count);
  if (skip <= c.src.bytes_in_buffer) {
    c.src.next_input_byte += skip;
    c.src.bytes_in_buffer -= std::size_t(skip);
    return;
  }
  // Past the buffer: read by offset from there on. A segment running past the end is found at
  // the next fill.
  c.position += skip - c.src.bytes_in_buffer;
  if (c.position > c.size) c.position = c.size;
  c.src.bytes_in_buffer = 0;
}

void termSource(j_decompress_ptr) {}

Wholeness decode(Check& c) {
  jpeg_decompress_struct cinfo{};
  cinfo.err = jpeg_std_error(&c.err);
  c.err.error_exit = onError;
  c.err.emit_message = onEmit;
  cinfo.client_data = &c;  // kept by the create
  volatile bool created = false;
  // Nothing with a destructor lives between here and the jumps back.
  if (setjmp(c.jump)) {
    if (created) jpeg_destroy_decompress(&cinfo);
    return c.verdict;
  }
  jpeg_create_decompress(&cinfo);
  created = true;
  cinfo.mem->max_memory_to_use = kMaxMemory;
  c.progress.progress_monitor = onProgress;
  cinfo.progress = &c.progress;
  c.src.init_source = initSource;
  c.src.fill_input_buffer = fillInput;
  c.src.skip_input_data = skipInput;
  c.src.resync_to_restart = jpeg_resync_to_restart;
  c.src.term_source = termSource;
  cinfo.src = &c.src;
  // A frame and a scan, or an error.
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) leave(c, Wholeness::NotWhole);
  // An arithmetic decoder pads a scan broken off by a marker without a word: it cannot tell.
  if (cinfo.arith_code) leave(c, Wholeness::NotJudged);
  // Nor can the end marker tell a sequential file cut between the scans of its components; the
  // program writes one scan.
  if (!cinfo.progressive_mode && jpeg_has_multiple_scans(&cinfo)) leave(c, Wholeness::NotJudged);
  cinfo.scale_num = 1;
  cinfo.scale_denom = 8;
  cinfo.dct_method = JDCT_IFAST;
  cinfo.do_fancy_upsampling = FALSE;
  cinfo.do_block_smoothing = FALSE;
  jpeg_start_decompress(&cinfo);
  JSAMPLE* row = static_cast<JSAMPLE*>((*cinfo.mem->alloc_large)(
      reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, std::size_t(cinfo.output_width) * std::size_t(cinfo.output_components)));
  while (cinfo.output_scanline < cinfo.output_height) {
    if (!c.budget->inTime()) leave(c, Wholeness::NotJudged);
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) leave(c, Wholeness::NotWhole);
  }
  // A progressive file ended after any scan is a picture, only coarser: every coefficient of every
  // component must have come to its full precision. (The whole input is in by now.)
  if (cinfo.progressive_mode)
    for (int component = 0; component < cinfo.num_components; ++component)
      for (int k = 0; k < DCTSIZE2; ++k)
        if (cinfo.coef_bits[component][k] != 0) leave(c, Wholeness::NotWhole);
  // Reads on to the end-of-image marker.
  jpeg_finish_decompress(&cinfo);
  const bool last = c.position - c.src.bytes_in_buffer == c.size;
  jpeg_destroy_decompress(&cinfo);
  return last ? Wholeness::Whole : Wholeness::NotWhole;
}

}  // namespace jpegstructure

Wholeness JpegStructure::whole(int fd, CheckBudget& budget) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Wholeness::NotWhole;
  const std::uint64_t size = std::uint64_t(st.st_size);
  // Read through or not at all: a file the budget cannot take is left unread.
  if (!budget.couldRead(size)) return Wholeness::NotJudged;
  jpegstructure::Check check;
  check.fd = fd;
  check.size = size;
  check.budget = &budget;
  return jpegstructure::decode(check);
}

}  // namespace imageio
