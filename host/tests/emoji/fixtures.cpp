/*
 * Makes image files as byte strings for the tests and reads PNG files back into pixels or header
 * fields. Ordinary pictures come from the libpng, giflib, libwebp and libjpeg encoders; files with
 * extreme or broken contents are put together by hand, so that a huge canvas costs few bytes. The
 * hand-made PNG files share a big-endian writer and take their chunk checksums from zlib. The
 * functions keep no state between calls, and a PNG that cannot be read gives a default value, not
 * an exception.
 */
#include "fixtures.hpp"

#include <gif_lib.h>
#include <stdio.h>  // jpeglib.h needs FILE declared first
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvane::test {
namespace fs = std::filesystem;

// Red grows with x and green with y, so a swapped axis or a shifted row shows up in the pixels. At
// width 8, x = 1 gives 255 / 7 = 36 and x = 7 gives 255. A side of 1 divides by 1 instead of 0.
Rgba gradient(std::uint32_t width, std::uint32_t height, bool with_alpha) {
  Rgba img{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
      p[1] = static_cast<std::uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
      p[2] = 128;
      // A checkerboard of alpha 0 and 200, with pixel (0, 0) transparent. Transparent pixels keep
      // their colour values, which a scaler that ignores alpha would bleed into their neighbours.
      p[3] = with_alpha ? static_cast<std::uint8_t>((x + y) % 2 == 0 ? 0 : 200) : 255;
    }
  }
  return img;
}

// Encodes in two calls: with a null buffer libpng only reports the size, then it writes into a
// string of that size. The row stride of 0 means tightly packed rows, so `pixels` must hold width
// x height pixels of `format`.
static std::string png_encode(const void* pixels, std::uint32_t width, std::uint32_t height, png_uint_32 format) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr)) throw std::runtime_error("png size");
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr)) throw std::runtime_error("png");
  // The second call sets `size` to the bytes really written, and the string is cut to that.
  out.resize(size);
  return out;
}

std::string png_rgba(const Rgba& image) {
  return png_encode(image.pixels.data(), image.width, image.height, PNG_FORMAT_RGBA);
}

std::string png_rgb(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 3, 77);
  return png_encode(px.data(), width, height, PNG_FORMAT_RGB);
}

// PNG stores its integers with the highest byte first: 13 becomes 00 00 00 0D.
static void put_be32(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

// Claims any dimensions while staying tiny: a valid signature and IHDR, then an IDAT that breaks
// off and no IEND. A reader gets the size from it, but no full picture.
std::string png_header_only(std::uint32_t width, std::uint32_t height) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr = "IHDR";
  put_be32(ihdr, width);
  put_be32(ihdr, height);
  // The length is given because the bytes contain zeros, at which a plain C string would end.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
  // The IHDR data is 13 bytes: two 4-byte dimensions and the five bytes above. The length counts
  // neither the chunk type nor the checksum.
  put_be32(out, 13);
  out += ihdr;
  // The checksum covers the chunk type and the data but not the length field, which is why `ihdr`
  // starts with its type.
  put_be32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), ihdr.size())));
  std::string idat = "IDAT";
  // Five bytes cannot hold a complete zlib stream, which needs two for its header and four for its
  // checksum alone.
  idat += std::string("\x78\x9c\x01\x02\x03", 5);
  put_be32(out, 5);
  out += idat;
  put_be32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(idat.data()), idat.size())));
  return out;
}

// A JPEG Huffman table holds at most 256 symbols, so a decoder must reject the counts in this one
// before it copies the values.
std::string jpeg_huffman_overflow() {
  std::string out("\xFF\xD8", 2);  // start of image
  // Baseline frame: 16 x 16, three components, 4:2:0.
  out += std::string("\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x03\x01\x22\x00\x02\x11\x00\x03\x11\x00", 19);
  // An AC table whose sixteen code counts add up to 8 x 255 = 2,040 entries; the length field agrees.
  const std::uint16_t length = 2 + 1 + 16 + 2040;
  out += "\xFF\xC4";
  // The length is 2,059, written as the bytes 08 and 0B.
  out += static_cast<char>(length >> 8);
  out += static_cast<char>(length & 0xFF);
  out += '\x10';
  out += std::string(8, '\x00');
  out += std::string(8, '\xFF');
  // The symbol values the table promises, as far as the file goes.
  for (std::size_t i = 0; out.size() < 160; ++i) out += static_cast<char>(i & 0xFF);
  return out;
}

// 35 bytes that claim 132 million pixels, or 528 MB as RGBA, although the only frame is a single
// pixel. GIF sizes are little-endian, so F8 2A is 0x2AF8 = 11,000. The explicit length at the end
// is needed because the data contains zero bytes.
std::string gif_huge_canvas() {
  return std::string(
      "GIF89a"
      "\xF8\x2A\xE0\x2E\x80\x00\x00"  // screen 11000 x 12000, global colour table of two
      "\x00\x00\x00\xFF\xFF\xFF"          // black, white
      "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00"  // one 1 x 1 frame at the origin
      "\x02\x02\x44\x01\x00"  // LZW: clear, index 0, end of information
      "\x3B",
      35);
}

// A complete, valid PNG that is small on disk and large in memory: zeros compress well, and each
// 1-bit pixel becomes four bytes when decoded to RGBA.
std::string png_expanding(std::uint32_t width, std::uint32_t height) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  auto chunk = [&out](const char* type, const std::string& data) {
    std::string body = type;
    body += data;
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    out += body;
    put_be32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
  };
  std::string ihdr;
  put_be32(ihdr, width);
  put_be32(ihdr, height);
  ihdr += std::string("\x01\x00\x00\x00\x00", 5);  // 1-bit greyscale
  chunk("IHDR", ihdr);

  // Rows of zeros (filter byte included), deflated one row at a time so the fixture never holds
  // the raw image.
  const std::string row((width + 7) / 8 + 1, '\0');
  z_stream z{};
  deflateInit(&z, 9);
  std::string idat;
  char buffer[16384];
  // One pass more than there are rows. The last brings no input and only tells deflate to finish
  // the stream.
  for (std::uint32_t y = 0; y <= height; ++y) {
    const bool last = y == height;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    int rc = Z_OK;
    // A full output buffer means deflate may have more to give, so it is called again. The last
    // pass goes on until the stream end is reported.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      idat.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
  }
  deflateEnd(&z);
  chunk("IDAT", idat);
  chunk("IEND", "");
  return out;
}

// giflib's output callback. `UserData` is the string passed to EGifOpen, and returning `len`
// reports that everything was written.
static int gif_write(GifFileType* gif, const GifByteType* data, int len) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(len));
  return len;
}

std::string gif_two_frames(int width, int height) {
  std::string out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, gif_write, &err);
  if (gif == nullptr) throw std::runtime_error("gif open");
  GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
  // giflib accepts only colour maps whose size is a power of two.
  ColorMapObject* cmap = GifMakeMapObject(4, colors);
  // Extensions need the GIF89a version, and it has to be chosen before the screen descriptor,
  // which writes the file header.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 2, 0, cmap);
  // Netscape loop extension, as animated stickers carry it.
  EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
  EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
  // Sub-block 1 followed by a 16-bit repeat count of 0, which means loop forever.
  const unsigned char loop[3] = {1, 0, 0};
  EGifPutExtensionBlock(gif, 3, loop);
  EGifPutExtensionTrailer(gif);
  for (int frame = 0; frame < 2; ++frame) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_BACKGROUND;
    // In hundredths of a second, so each frame lasts 100 ms.
    gcb.DelayTime = 10;
    gcb.TransparentColor = 0;
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    // A graphics control block applies to the image that follows it, so it goes before the image
    // descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
      // In the first frame the left half is red and the rest transparent; the second is all blue.
      // At width 6, x = 0 to 2 is red.
      for (int x = 0; x < width; ++x) line[static_cast<std::size_t>(x)] = frame == 0 ? (x < width / 2 ? 1 : 0) : 2;
      EGifPutLine(gif, line.data(), width);
    }
  }
  // giflib made its own copy of the map for the screen, so this one is still ours to free.
  GifFreeMapObject(cmap);
  // Closing writes the trailer, so `out` is complete only after this call.
  EGifCloseFile(gif, &err);
  return out;
}

std::string webp_animated(int width, int height) {
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* enc = WebPAnimEncoderNew(width, height, &options);
  WebPConfig config;
  WebPConfigInit(&config);
  // Lossless, so a decoder gives back exactly the red and the green put in.
  config.lossless = 1;
  const std::uint8_t colors[2][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
  for (int frame = 0; frame < 2; ++frame) {
    WebPPicture pic;
    WebPPictureInit(&pic);
    pic.use_argb = 1;
    pic.width = width;
    pic.height = height;
    WebPPictureAlloc(&pic);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], colors[frame], 4);
    WebPPictureImportRGBA(&pic, rgba.data(), width * 4);
    WebPAnimEncoderAdd(enc, &pic, frame * 100, &config);
    WebPPictureFree(&pic);
  }
  // Frames are added with their start times, 0 and 100 ms. The null frame at 200 marks the end and
  // so gives the second frame its length.
  WebPAnimEncoderAdd(enc, nullptr, 200, nullptr);
  WebPData data;
  WebPDataInit(&data);
  WebPAnimEncoderAssemble(enc, &data);
  // The bytes are copied out before WebPDataClear frees them.
  std::string out(reinterpret_cast<const char*>(data.bytes), data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(enc);
  return out;
}

// A single grey picture without alpha. The encoder allocates the output, which has to go back
// through WebPFree.
std::string webp_still(int width, int height) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 200);
  std::uint8_t* out = nullptr;
  const size_t size = WebPEncodeLosslessRGB(rgb.data(), width, height, width * 3, &out);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  WebPFree(out);
  return bytes;
}

// A gradient with constant blue. The progressive variant also turns off chroma subsampling, so the
// two variants differ in scan layout and in sampling.
std::string jpeg_rgb(int width, int height, bool progressive) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  if (progressive) {
    // This has to follow jpeg_set_defaults, which sets the sampling factors itself.
    for (int c = 0; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_simple_progression(&cinfo);
  }
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  // jpeg_write_scanlines advances `next_scanline`, which ends the loop and also serves as y for
  // the green value.
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < width; ++x) {
      row[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(x * 255 / std::max(width - 1, 1));
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(cinfo.next_scanline * 255 / std::max(height - 1, 1));
      row[static_cast<std::size_t>(x) * 3 + 2] = 90;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Only finishing flushes the last data and sets `buffer` and `size` to their final values.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  // The memory destination allocated the buffer with malloc, and destroying the compressor does
  // not free it.
  free(buffer);
  return out;
}

// The first call reads the header, and the format set between the calls makes libpng convert any
// PNG to 8-bit RGBA. On failure the result has no pixels, so a test that checks the width fails on
// bad bytes.
Rgba read_png_rgba(const std::string& bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  Rgba out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return {};
  return out;
}

// Reads fixed offsets, so the bytes must be a PNG that starts with its IHDR. The signature takes 8
// bytes and the IHDR chunk 4 + 4 + 13 + 4 = 25, which makes the 33 needed; shorter input gives a
// default header.
PngHeader png_header(const std::string& bytes) {
  PngHeader h;
  if (bytes.size() < 33) return h;
  auto be32 = [&](std::size_t at) {
    // The step through unsigned char matters where char is signed: a byte such as 0x80 would
    // otherwise be extended with ones and spoil the higher bytes.
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
  };
  // The width follows the signature, the chunk length and the chunk type: 8 + 4 + 4 = 16.
  h.width = be32(16);
  h.height = be32(20);
  h.bit_depth = static_cast<unsigned char>(bytes[24]);
  h.color_type = static_cast<unsigned char>(bytes[25]);
  return h;
}

}  // namespace orvane::test
