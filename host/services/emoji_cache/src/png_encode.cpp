/*
 * Encodes decoded pixels as a PNG held in a string, using libpng. The pixel format and buffer size
 * are checked first, then a table of row pointers into the caller's pixels goes to the encoder.
 * One Sink serves both callbacks, collecting output bytes and the error text.
 */
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "emoji_cache/image.hpp"

namespace orvane::emoji_cache {
namespace {

struct Sink {
  std::string* out;
  char message[256];
};

void on_write(png_structp png, png_bytep data, png_size_t len) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  sink->out->append(reinterpret_cast<const char*>(data), len);
}

void on_flush(png_structp) {}

// libpng requires that an error handler does not return, so this jumps back to the setjmp in
// encode_rows(). Copying one byte less than the buffer holds keeps the final zero set when the
// Sink was initialised.
void on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  std::strncpy(sink->message, message != nullptr ? message : "png error", sizeof sink->message - 1);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

int color_type_for(int channels) {
  switch (channels) {
    case 1: return PNG_COLOR_TYPE_GRAY;
    case 2: return PNG_COLOR_TYPE_GRAY_ALPHA;
    case 3: return PNG_COLOR_TYPE_RGB;
    case 4: return PNG_COLOR_TYPE_RGB_ALPHA;
    default: return -1;
  }
}

// Kept free of objects with destructors: the encoder's errors arrive by longjmp.
bool encode_rows(const DecodedImage& image, png_bytep* rows, Sink* sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, on_error, on_warning);
  if (png == nullptr) {
    std::strcpy(sink->message, "cannot create the PNG encoder");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::strcpy(sink->message, "cannot create the PNG encoder");
    return false;
  }
  // An error in the calls below resumes here with a nonzero value, and both structs are freed
  // before reporting failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, on_write, on_flush);
  png_set_IHDR(png, info, image.width, image.height, image.bits_per_channel, color_type_for(image.channels),
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // PNG stores 16-bit samples high byte first, so the swap must be set before any row is written.
  if (image.bits_per_channel == 16) png_set_swap(png);  // samples are kept in host byte order
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Result<std::string> encode_png(const DecodedImage& image) {
  if (color_type_for(image.channels) < 0 || (image.bits_per_channel != 8 && image.bits_per_channel != 16)) {
    return make_error("PNG cannot hold this pixel format");
  }
  const std::size_t row_bytes = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.channels) *
                                static_cast<std::size_t>(image.bits_per_channel / 8);
  // The exact size match keeps each row pointer inside the buffer. An RGB image 10 pixels wide at
  // 16 bits needs 10 * 3 * 2 = 60 bytes per row.
  if (image.width == 0 || image.height == 0 || image.pixels.size() != row_bytes * image.height) {
    return make_error("image has no pixels");
  }
  // Allocated here, outside encode_rows(), so that a longjmp there does not skip the vector's
  // destructor.
  std::vector<png_bytep> rows(image.height);
  auto* base = const_cast<std::uint8_t*>(image.pixels.data());
  for (std::size_t y = 0; y < image.height; ++y) rows[y] = base + y * row_bytes;
  std::string out;
  Sink sink{&out, {}};
  if (!encode_rows(image, rows.data(), &sink)) return make_error(sink.message);
  return out;
}

}  // namespace orvane::emoji_cache
