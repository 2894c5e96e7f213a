#pragma once
// The few decoder calls the preview code needs, kept apart from the decoder's own header.

namespace orvane::emoji_cache::detail {

bool stb_info(const unsigned char* data, int size, int* w, int* h, int* comp, bool* is16);
unsigned char* stb_load8(const unsigned char* data, int size, int* w, int* h, int* comp);
unsigned short* stb_load16(const unsigned char* data, int size, int* w, int* h, int* comp);
void stb_free(void* pixels);

}  // namespace orvane::emoji_cache::detail
