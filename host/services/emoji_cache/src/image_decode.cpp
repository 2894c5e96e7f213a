#include <gif_lib.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "emoji_cache/image.hpp"
#include "stb_decode.hpp"

namespace orvane::emoji_cache {
namespace {

enum class Format { Unknown, Png, Jpeg, Gif, WebP, Bmp };

Format sniff(std::string_view b) {
  auto starts = [&](std::string_view sig) { return b.substr(0, sig.size()) == sig; };
  if (starts(std::string_view("\x89PNG\r\n\x1a\n", 8))) return Format::Png;
  if (starts("\xFF\xD8\xFF")) return Format::Jpeg;
  if (starts("GIF87a") || starts("GIF89a")) return Format::Gif;
  if (b.size() >= 12 && starts("RIFF") && b.substr(8, 4) == "WEBP") return Format::WebP;
  if (starts("BM")) return Format::Bmp;
  return Format::Unknown;
}

bool within_limit(std::uint64_t width, std::uint64_t height, std::uint64_t bytes_per_pixel) {
  if (width == 0 || height == 0) return false;
  return width * height * bytes_per_pixel <= kDecodeLimitBytes;
}

std::optional<DecodedImage> decode_with_stb(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  int w = 0, h = 0, comp = 0;
  bool is16 = false;
  if (!detail::stb_info(data, size, &w, &h, &comp, &is16)) return std::nullopt;
  if (comp < 1 || comp > 4) return std::nullopt;
  // The decoder keeps the compressed image, the raw rows and the result at once; the result
  // alone is what the limit is measured against.
  if (!within_limit(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h),
                    static_cast<std::uint64_t>(comp) * (is16 ? 2 : 1))) {
    return std::nullopt;
  }
  DecodedImage img;
  void* pixels = is16 ? static_cast<void*>(detail::stb_load16(data, size, &w, &h, &comp))
                      : static_cast<void*>(detail::stb_load8(data, size, &w, &h, &comp));
  if (pixels == nullptr) return std::nullopt;
  img.width = static_cast<std::uint32_t>(w);
  img.height = static_cast<std::uint32_t>(h);
  img.channels = comp;
  img.bits_per_channel = is16 ? 16 : 8;
  const std::size_t len = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(comp) *
                          (is16 ? 2u : 1u);
  const auto* p = static_cast<const std::uint8_t*>(pixels);
  img.pixels.assign(p, p + len);
  detail::stb_free(pixels);
  return img;
}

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
std::optional<DecodedImage> decode_gif(std::string_view bytes) {
  GifSource src{bytes};
  int err = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, gif_read, &err));
  if (!gif) return std::nullopt;

  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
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
    if (cmap == nullptr || desc.Width <= 0 || desc.Height <= 0) return std::nullopt;
    std::uint64_t cw = static_cast<std::uint64_t>(std::max(gif->SWidth, 0));
    std::uint64_t ch = static_cast<std::uint64_t>(std::max(gif->SHeight, 0));
    if (cw == 0 || ch == 0) {  // no logical screen size: the frame defines the picture
      cw = static_cast<std::uint64_t>(desc.Left) + static_cast<std::uint64_t>(desc.Width);
      ch = static_cast<std::uint64_t>(desc.Top) + static_cast<std::uint64_t>(desc.Height);
    }
    if (!within_limit(cw, ch, 4)) return std::nullopt;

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

    if (desc.Interlace) {
      static constexpr int kStart[] = {0, 4, 2, 1};
      static constexpr int kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) {
          if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return std::nullopt;
          draw_row(y);
        }
      }
    } else {
      for (int y = 0; y < desc.Height; ++y) {
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return std::nullopt;
        draw_row(y);
      }
    }
    return img;
  }
}

// The first frame at full canvas size; a still image without alpha stays RGB.
std::optional<DecodedImage> decode_webp(std::string_view bytes) {
  WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(WebPDemux(&data), WebPDemuxDelete);
  if (!demux) return std::nullopt;
  const std::uint32_t cw = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  const std::uint32_t ch = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
  const std::uint32_t flags = WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
  if (!within_limit(cw, ch, 4)) return std::nullopt;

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
  std::uint8_t* out = img.pixels.data() + offset;
  const std::size_t out_size = img.pixels.size() - offset;
  const int stride = static_cast<int>(cw * bpp);
  const std::uint8_t* ok = alpha ? WebPDecodeRGBAInto(iter.fragment.bytes, iter.fragment.size, out, out_size, stride)
                                 : WebPDecodeRGBInto(iter.fragment.bytes, iter.fragment.size, out, out_size, stride);
  if (ok == nullptr) return std::nullopt;
  return img;
}

}  // namespace

std::optional<DecodedImage> decode_image(std::string_view bytes) {
  switch (sniff(bytes)) {
    case Format::Png:
    case Format::Jpeg:
    case Format::Bmp: return decode_with_stb(bytes);
    case Format::Gif: return decode_gif(bytes);
    case Format::WebP: return decode_webp(bytes);
    case Format::Unknown: break;
  }
  return std::nullopt;
}

}  // namespace orvane::emoji_cache
