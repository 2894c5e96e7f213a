// Sticker decoding with the system's maintained decoders: libpng, libjpeg-turbo, giflib and
// libwebp. Each decoder first reads the image's header; the declared size is checked against the
// budgets before the pixel buffer exists, and rows are read one at a time so the time budget can
// stop a decode between them.
//
// libpng and libjpeg report errors by longjmp. The functions that call setjmp below keep no local
// object with a destructor alive across a decoder call; whatever they build lives in the caller's
// frame and is cleaned up there.
#include <gif_lib.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstring>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

#include "emoji_cache/image.hpp"

namespace orvane::emoji_cache {
namespace {

using Clock = std::chrono::steady_clock;

enum class Format { Unknown, Png, Jpeg, Gif, WebP };

Format sniff(std::string_view b) {
  auto starts = [&](std::string_view sig) { return b.substr(0, sig.size()) == sig; };
  if (starts(std::string_view("\x89PNG\r\n\x1a\n", 8))) return Format::Png;
  if (starts("\xFF\xD8\xFF")) return Format::Jpeg;
  if (starts("GIF87a") || starts("GIF89a")) return Format::Gif;
  if (b.size() >= 12 && starts("RIFF") && b.substr(8, 4) == "WEBP") return Format::WebP;
  return Format::Unknown;
}

class Budget {
 public:
  explicit Budget(const DecodeLimits& limits) : m_limits(limits), m_deadline(Clock::now() + limits.time_budget) {}

  // Whether a picture of this size, at this many bytes per pixel, may be allocated.
  bool fits(std::uint64_t width, std::uint64_t height, std::uint64_t bytes_per_pixel) const {
    if (width == 0 || height == 0 || width > kDecodeMaxSide || height > kDecodeMaxSide) return false;
    const std::uint64_t pixels = width * height;
    return pixels <= m_limits.max_pixels && pixels * bytes_per_pixel <= m_limits.max_bytes;
  }
  bool expired() const { return Clock::now() >= m_deadline; }
  std::uint64_t max_bytes() const { return m_limits.max_bytes; }

 private:
  DecodeLimits m_limits;
  Clock::time_point m_deadline;
};

// ---------------------------------------------------------------------------------------------
// PNG

struct PngJob {
  std::string_view bytes;
  std::size_t pos = 0;
  const Budget* budget = nullptr;
  DecodedImage* out = nullptr;
};

void png_on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_on_warning(png_structp, png_const_charp) {}

void png_on_read(png_structp png, png_bytep data, png_size_t len) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (len > job->bytes.size() - job->pos) png_error(png, "truncated");
  std::memcpy(data, job->bytes.data() + job->pos, len);
  job->pos += len;
}

// Ancillary chunks a still preview has no use for; some of them are compressed and would be
// inflated for nothing.
constexpr png_byte kIgnoredChunks[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT\0eXIf";

bool png_decode_into(PngJob* job) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, png_on_error, png_on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, job, png_on_read);
  png_set_user_limits(png, kDecodeMaxSide, kDecodeMaxSide);
  png_set_chunk_malloc_max(png, 1024 * 1024);
  png_set_chunk_cache_max(png, 128);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, static_cast<int>(sizeof kIgnoredChunks / 5));
  png_read_info(png, info);

  // Palette and low-depth grey become 8-bit samples, a transparent colour becomes alpha; 16-bit
  // samples stay 16-bit, in host byte order.
  png_set_expand(png);
  if (png_get_bit_depth(png, info) == 16) {
    const std::uint16_t probe = 1;
    if (*reinterpret_cast<const std::uint8_t*>(&probe) == 1) png_set_swap(png);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int channels = png_get_channels(png, info);
  const int depth = png_get_bit_depth(png, info);
  const std::uint64_t pixel_bytes = static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(depth / 8);
  if (channels < 1 || channels > 4 || (depth != 8 && depth != 16) || !job->budget->fits(width, height, pixel_bytes) ||
      png_get_rowbytes(png, info) != width * pixel_bytes) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }

  DecodedImage& img = *job->out;
  img.width = width;
  img.height = height;
  img.channels = channels;
  img.bits_per_channel = depth;
  img.pixels.assign(static_cast<std::size_t>(width) * height * pixel_bytes, 0);
  const std::size_t stride = static_cast<std::size_t>(width) * pixel_bytes;
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      if (job->budget->expired()) png_error(png, "time budget");
      png_read_row(png, img.pixels.data() + y * stride, nullptr);
    }
  }
  // What follows the image data (text, an animation's further frames) is not read.
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

std::optional<DecodedImage> decode_png(std::string_view bytes, const Budget& budget) {
  DecodedImage img;
  PngJob job{bytes, 0, &budget, &img};
  if (!png_decode_into(&job)) return std::nullopt;
  return img;
}

// ---------------------------------------------------------------------------------------------
// JPEG

// A progressive JPEG is decoded once per scan; ordinary files have about ten.
constexpr int kJpegMaxScans = 100;

struct JpegJob {
  jpeg_error_mgr err{};  // first member: libjpeg hands this pointer back to the callbacks
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  std::string_view bytes;
  const Budget* budget = nullptr;
  DecodedImage* out = nullptr;
  std::vector<std::uint8_t>* row = nullptr;  // for four-component images
};

[[noreturn]] void jpeg_on_error(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegJob*>(cinfo->err)->jump, 1);
}

// Warnings are otherwise ignored, but a file that ends early is damaged: the decoder would fill
// the missing part with grey.
void jpeg_on_message(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpeg_on_error(cinfo);
}

void jpeg_on_progress(j_common_ptr cinfo) {
  auto* job = reinterpret_cast<JpegJob*>(cinfo->err);
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (job->budget->expired() || d->input_scan_number > kJpegMaxScans) jpeg_on_error(cinfo);
}

bool jpeg_decode_into(JpegJob* job) {
  jpeg_decompress_struct cinfo{};
  cinfo.err = jpeg_std_error(&job->err);
  job->err.error_exit = jpeg_on_error;
  job->err.emit_message = jpeg_on_message;
  if (setjmp(job->jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = static_cast<long>(job->budget->max_bytes());
  job->progress.progress_monitor = jpeg_on_progress;
  cinfo.progress = &job->progress;
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(job->bytes.data()),
               static_cast<unsigned long>(job->bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const bool four = cinfo.num_components == 4;  // CMYK or YCCK, shown as RGB
  const bool grey = cinfo.num_components == 1;
  cinfo.out_color_space = grey ? JCS_GRAYSCALE : four ? JCS_CMYK : JCS_RGB;
  const int channels = grey ? 1 : 3;
  if ((cinfo.num_components != 1 && cinfo.num_components != 3 && !four) ||
      !job->budget->fits(cinfo.image_width, cinfo.image_height, static_cast<std::uint64_t>(channels))) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != (four ? 4 : channels)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }

  DecodedImage& img = *job->out;
  img.width = cinfo.output_width;
  img.height = cinfo.output_height;
  img.channels = channels;
  const std::size_t stride = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(channels);
  img.pixels.assign(stride * img.height, 0);
  if (four) job->row->assign(static_cast<std::size_t>(img.width) * 4, 0);
  // An Adobe file stores CMYK inverted, which is what every encoder writes.
  const bool inverted = cinfo.saw_Adobe_marker != 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    if (job->budget->expired()) jpeg_on_error(reinterpret_cast<j_common_ptr>(&cinfo));
    std::uint8_t* dest = img.pixels.data() + static_cast<std::size_t>(cinfo.output_scanline) * stride;
    JSAMPROW row = four ? job->row->data() : dest;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) jpeg_on_error(reinterpret_cast<j_common_ptr>(&cinfo));
    if (!four) continue;
    for (std::size_t x = 0; x < img.width; ++x) {
      const std::uint8_t* cmyk = &(*job->row)[x * 4];
      for (int c = 0; c < 3; ++c) {
        const unsigned ink = inverted ? cmyk[c] : 255u - cmyk[c];
        const unsigned key = inverted ? cmyk[3] : 255u - cmyk[3];
        dest[x * 3 + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(ink * key / 255u);
      }
    }
  }
  // The rest of the file (trailing markers) is of no interest.
  jpeg_destroy_decompress(&cinfo);
  return true;
}

std::optional<DecodedImage> decode_jpeg(std::string_view bytes, const Budget& budget) {
  DecodedImage img;
  std::vector<std::uint8_t> row;
  auto job = std::make_unique<JpegJob>();
  job->bytes = bytes;
  job->budget = &budget;
  job->out = &img;
  job->row = &row;
  if (!jpeg_decode_into(job.get())) return std::nullopt;
  return img;
}

// ---------------------------------------------------------------------------------------------
// GIF

struct GifSource {
  std::string_view bytes;
  std::size_t pos = 0;
};

int gif_read(GifFileType* gif, GifByteType* buf, int len) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(len, 0)), src->bytes.size() - src->pos);
  std::memcpy(buf, src->bytes.data() + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int err = 0;
    DGifCloseFile(gif, &err);
  }
};

// The first frame drawn on a transparent canvas of the screen's size, as a viewer shows it.
std::optional<DecodedImage> decode_gif(std::string_view bytes, const Budget& budget) {
  GifSource src{bytes};
  int err = 0;
  // Opening reads the screen descriptor (the canvas size) and the global colour table only.
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, gif_read, &err));
  if (!gif) return std::nullopt;
  if (gif->SWidth > 0 && gif->SHeight > 0 && !budget.fits(static_cast<std::uint64_t>(gif->SWidth),
                                                           static_cast<std::uint64_t>(gif->SHeight), 4)) {
    return std::nullopt;
  }

  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    if (budget.expired()) return std::nullopt;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return std::nullopt;
    if (type == TERMINATE_RECORD_TYPE) return std::nullopt;  // no image at all
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return std::nullopt;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4) {
        GraphicsControlBlock gcb{};
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      while (ext != nullptr) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return std::nullopt;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return std::nullopt;
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* cmap = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (cmap == nullptr || desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0) return std::nullopt;
    // The frame's rows are decoded even where they fall off the canvas, so the frame is held to
    // the same budget as the canvas.
    if (!budget.fits(static_cast<std::uint64_t>(desc.Width), static_cast<std::uint64_t>(desc.Height), 1)) {
      return std::nullopt;
    }
    std::uint64_t cw = static_cast<std::uint64_t>(std::max(gif->SWidth, 0));
    std::uint64_t ch = static_cast<std::uint64_t>(std::max(gif->SHeight, 0));
    if (cw == 0 || ch == 0) {  // no logical screen size: the frame defines the picture
      cw = static_cast<std::uint64_t>(desc.Left) + static_cast<std::uint64_t>(desc.Width);
      ch = static_cast<std::uint64_t>(desc.Top) + static_cast<std::uint64_t>(desc.Height);
    }
    if (!budget.fits(cw, ch, 4)) return std::nullopt;

    DecodedImage img;
    img.width = static_cast<std::uint32_t>(cw);
    img.height = static_cast<std::uint32_t>(ch);
    img.channels = 4;
    img.pixels.assign(cw * ch * 4, 0);
    std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));

    auto draw_row = [&](int y) {
      const std::uint64_t row = static_cast<std::uint64_t>(desc.Top) + static_cast<std::uint64_t>(y);
      if (row >= ch) return;
      for (int x = 0; x < desc.Width; ++x) {
        const std::uint64_t col = static_cast<std::uint64_t>(desc.Left) + static_cast<std::uint64_t>(x);
        if (col >= cw) break;
        const int index = line[static_cast<std::size_t>(x)];
        if (index == transparent || index >= cmap->ColorCount) continue;
        const GifColorType& c = cmap->Colors[index];
        std::uint8_t* px = &img.pixels[(row * cw + col) * 4];
        px[0] = c.Red, px[1] = c.Green, px[2] = c.Blue, px[3] = 255;
      }
    };
    auto read_row = [&](int y) {
      if (budget.expired() || DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return false;
      draw_row(y);
      return true;
    };

    if (desc.Interlace) {
      static constexpr int kStart[] = {0, 4, 2, 1};
      static constexpr int kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) {
          if (!read_row(y)) return std::nullopt;
        }
      }
    } else {
      for (int y = 0; y < desc.Height; ++y) {
        if (!read_row(y)) return std::nullopt;
      }
    }
    return img;
  }
}

// ---------------------------------------------------------------------------------------------
// WebP

// Compressed bytes handed to the incremental decoder between two looks at the clock.
constexpr std::size_t kWebpStep = 16 * 1024;

// The first frame at full canvas size; a still image without alpha stays RGB.
std::optional<DecodedImage> decode_webp(std::string_view bytes, const Budget& budget) {
  WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  // The demuxer reads the container's chunk headers (the canvas size among them), no pixels.
  std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(WebPDemux(&data), WebPDemuxDelete);
  if (!demux) return std::nullopt;
  const std::uint32_t cw = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  const std::uint32_t ch = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
  const std::uint32_t flags = WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
  if (!budget.fits(cw, ch, 4)) return std::nullopt;

  WebPIterator iter{};
  if (!WebPDemuxGetFrame(demux.get(), 1, &iter)) return std::nullopt;
  std::unique_ptr<WebPIterator, void (*)(WebPIterator*)> release(&iter, WebPDemuxReleaseIterator);
  const std::uint64_t x = static_cast<std::uint64_t>(iter.x_offset);
  const std::uint64_t y = static_cast<std::uint64_t>(iter.y_offset);
  const std::uint64_t fw = static_cast<std::uint64_t>(iter.width);
  const std::uint64_t fh = static_cast<std::uint64_t>(iter.height);
  if (fw == 0 || fh == 0 || x + fw > cw || y + fh > ch) return std::nullopt;

  const bool covers = x == 0 && y == 0 && fw == cw && fh == ch;
  const bool alpha = (flags & ANIMATION_FLAG) != 0 || iter.has_alpha != 0 || !covers;
  DecodedImage img;
  img.width = cw;
  img.height = ch;
  img.channels = alpha ? 4 : 3;
  const std::uint64_t bpp = static_cast<std::uint64_t>(img.channels);
  img.pixels.assign(static_cast<std::uint64_t>(cw) * ch * bpp, 0);
  const std::uint64_t offset = (y * cw + x) * bpp;
  const int stride = static_cast<int>(cw * bpp);

  // The frame's bitstream must describe exactly the frame the container announced, or the
  // decoder would write a different shape into the canvas.
  int bw = 0, bh = 0;
  if (!WebPGetInfo(iter.fragment.bytes, iter.fragment.size, &bw, &bh) || static_cast<std::uint64_t>(bw) != fw ||
      static_cast<std::uint64_t>(bh) != fh) {
    return std::nullopt;
  }
  std::unique_ptr<WebPIDecoder, void (*)(WebPIDecoder*)> dec(
      WebPINewRGB(alpha ? MODE_RGBA : MODE_RGB, img.pixels.data() + offset, img.pixels.size() - offset, stride),
      WebPIDelete);
  if (!dec) return std::nullopt;
  std::size_t fed = 0;
  for (;;) {
    if (budget.expired()) return std::nullopt;
    fed = std::min(iter.fragment.size, fed + kWebpStep);
    const VP8StatusCode status = WebPIUpdate(dec.get(), iter.fragment.bytes, fed);
    if (status == VP8_STATUS_OK) return img;
    if (status != VP8_STATUS_SUSPENDED || fed == iter.fragment.size) return std::nullopt;
  }
}

std::mutex& decode_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

DecodeTurn::DecodeTurn() : m_lock(decode_mutex()) {}

std::optional<DecodedImage> decode_image(std::string_view bytes, const DecodeLimits& limits, const DecodeTurn&) {
  const Budget budget(limits);
  switch (sniff(bytes)) {
    case Format::Png: return decode_png(bytes, budget);
    case Format::Jpeg: return decode_jpeg(bytes, budget);
    case Format::Gif: return decode_gif(bytes, budget);
    case Format::WebP: return decode_webp(bytes, budget);
    case Format::Unknown: break;
  }
  return std::nullopt;
}

std::optional<DecodedImage> decode_image(std::string_view bytes, const DecodeLimits& limits) {
  const DecodeTurn turn;
  return decode_image(bytes, limits, turn);
}

}  // namespace orvane::emoji_cache
