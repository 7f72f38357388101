/*
 * Compresses an image into an already open descriptor with libjpeg, one 8-bit row at a time. The
 * quality, EXIF block and profile are settled first; then rows pulled from RowReader go to the
 * compressor, whose output gathers in a 1 MiB buffer that the Destination callbacks flush to the
 * descriptor. An error raised by libjpeg or by a flush jumps back to the setjmp in write, which
 * frees the compressor and builds the message. The descriptor is not closed here, and bytes
 * flushed before a failure stay in the file.
 */
#include "imageio/codecs/JpegWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "foundation/FileCalls.h"
#include <jerror.h>

#include "imageio/AtomicFile.h"
#include "imageio/ExifSegment.h"
#include "imageio/ImageProperties.h"
#include "imageio/OutputSettings.h"
#include "imageio/RowReader.h"

namespace imageio {

namespace {

// libjpeg's own error handler ends the process; ours jumps back to the caller instead.
struct WriteErrorManager {
  // Must stay the first member: onWriteError casts cinfo->err, which points at pub, back to the
  // whole struct.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onWriteError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<WriteErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr) {}  // warnings are of no use to the caller

// Writes through a large buffer straight to the descriptor.
struct Destination {
  jpeg_destination_mgr pub;
  int fd;
  std::vector<JOCTET> buffer;
  // Zero until a write fails, which lets the error path tell a refused write from an error libjpeg
  // found itself.
  int savedErrno;
};

// The bytes that did get out are counted even when the write fails part way.
bool writeAll(int fd, const JOCTET* p, std::size_t n, int& savedErrno) {
  std::uint64_t written = 0;
  savedErrno = fnd::FileCalls::write(fd, p, n, fnd::FileCalls::pathOf(fd), &written);
  noteBytesWritten(std::size_t(written));
  return savedErrno == 0;
}

void initDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  d->pub.next_output_byte = d->buffer.data();
  d->pub.free_in_buffer = d->buffer.size();
}

boolean emptyOutput(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  // libjpeg calls this when the buffer is full and does not keep free_in_buffer current for it, so
  // the whole buffer is written rather than size minus free.
  if (!writeAll(d->fd, d->buffer.data(), d->buffer.size(), d->savedErrno)) ERREXIT(cinfo, JERR_FILE_WRITE);
  d->pub.next_output_byte = d->buffer.data();
  d->pub.free_in_buffer = d->buffer.size();
  return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  // Here free_in_buffer is current: with 1000 of 1048576 bytes free, the last 1047576 are written.
  std::size_t n = d->buffer.size() - d->pub.free_in_buffer;
  if (!writeAll(d->fd, d->buffer.data(), n, d->savedErrno)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

UINT16 density(double dpi) {
  // Drops the fraction and fits the 16-bit JFIF field: 71.9 gives 71, 0.4 gives 1 and 70000 gives
  // 65535.
  return UINT16(std::clamp(std::lround(std::trunc(dpi)), 1L, 65535L));
}

}  // namespace

bool JpegWriter::write(const Image& image, const fnd::Dictionary& properties, int fd, std::string& error) {
  double quality = properties.contains(kCGImageDestinationLossyCompressionQuality)
                       ? properties.real(kCGImageDestinationLossyCompressionQuality)
                       : kDefaultQuality;
  int q = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0));
  // 0.75 becomes 75, while 0.004 rounds to 0 and is raised to 1, the lowest quality on libjpeg's
  // scale.
  q = std::clamp(q, 1, 100);
  const OutputSettings settings = OutputSettings::from(properties);
  fnd::Data exif;
  if (properties.contains(kCGImagePropertyExifDictionary) || properties.contains(kCGImagePropertyTIFFDictionary) ||
      settings.orientation != 1) {
    exif = ExifSegment::build(properties, image.width(), image.height(), image.colorSpace().get());
    // A marker's 16-bit length counts its own two bytes, which leaves 65533 for the data.
    if (exif.size() > 65533) {
      error = "EXIF metadata too large for one segment";
      return false;
    }
  }
  const fnd::Data& icc = image.colorSpace()->iccData();

  RowReader reader(image);
  std::vector<JSAMPLE> row(image.width() * std::size_t(reader.components()));
  Destination dest{};
  dest.fd = fd;
  dest.buffer.resize(1 << 20);
  dest.pub.init_destination = initDestination;
  dest.pub.empty_output_buffer = emptyOutput;
  dest.pub.term_destination = termDestination;

  jpeg_compress_struct cinfo{};
  WriteErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onWriteError;
  err.pub.output_message = onMessage;
  // Set before the create, so that an error inside it lands here too; cinfo starts zeroed, so the
  // destroy then finds nothing to free.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    error = err.message;
    if (dest.savedErrno) error += std::string(": ") + std::strerror(dest.savedErrno);
    // Why the disk refused, for the caller to weigh.
    if (dest.savedErrno) errno = dest.savedErrno;
    return false;
  }
  jpeg_create_compress(&cinfo);
  cinfo.dest = &dest.pub;
  cinfo.image_width = JDIMENSION(image.width());
  cinfo.image_height = JDIMENSION(image.height());
  cinfo.input_components = reader.components();
  cinfo.in_color_space = cinfo.input_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // Reads in_color_space, so that comes before; it also resets the quality tables and density
  // fields, so those are set after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, q, TRUE);
  cinfo.write_JFIF_header = TRUE;
  cinfo.density_unit = 1;  // dots per inch
  cinfo.X_density = density(settings.dpiX);
  cinfo.Y_density = density(settings.dpiY);
  jpeg_start_compress(&cinfo, TRUE);
  // Written right behind SOI and APP0, ahead of the tables.
  if (!exif.empty()) jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
  if (!icc.empty()) jpeg_write_icc_profile(&cinfo, icc.data(), unsigned(icc.size()));
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {const_cast<JSAMPLE*>(reader.next8View(row.data()))};
    if (!rows[0]) {
      // Finishing with rows missing would itself be a libjpeg error, so the compressor is dropped
      // instead.
      jpeg_destroy_compress(&cinfo);
      error = "the image data ended at row " + std::to_string(reader.rowsRead()) + " of " +
              std::to_string(image.height());
      return false;
    }
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace imageio
