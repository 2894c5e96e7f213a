// The still-image decoder. Functions are static to this file so no other copy of the decoder in
// the program can clash with it; only the formats with a signature are compiled in (a format
// without one, like TGA, could be "recognised" in arbitrary text).
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "stb_decode.hpp"

namespace orvane::emoji_cache::detail {

bool stb_info(const unsigned char* data, int size, int* w, int* h, int* comp, bool* is16) {
  if (stbi_info_from_memory(data, size, w, h, comp) == 0) return false;
  *is16 = stbi_is_16_bit_from_memory(data, size) != 0;
  return true;
}

unsigned char* stb_load8(const unsigned char* data, int size, int* w, int* h, int* comp) {
  return stbi_load_from_memory(data, size, w, h, comp, 0);
}

unsigned short* stb_load16(const unsigned char* data, int size, int* w, int* h, int* comp) {
  return stbi_load_16_from_memory(data, size, w, h, comp, 0);
}

void stb_free(void* pixels) { stbi_image_free(pixels); }

}  // namespace orvane::emoji_cache::detail
