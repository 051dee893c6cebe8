/*
 * Encodes the 320x200 screen as a PNG through libpng; a path becomes a descriptor, the descriptor
 * a stream, and one writer fills that stream and closes it, on failure too.
 */
#include "platform/common/shot.h"
#include "platform/common/internal.h"
#include "platform/platform.h"

#include <cstdio>
#include <png.h>

namespace {
int writeshotto(FILE* f, const uint8_t* screen)
{
    if (!f)
        return -1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error in any later call jumps back here, so this one branch frees and closes for
    // them all.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return -1;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, 320, 200, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color pal[256];
    for (int i = 0; i < 256; i++) {
        uint8_t rgb[3];
        pf_showncolour(uint8_t(i), rgb);
        pal[i].red = rgb[0];
        pal[i].green = rgb[1];
        pal[i].blue = rgb[2];
    }
    png_set_PLTE(png, info, pal, 256);
    png_write_info(png, info);
    // One byte a pixel: row 199 starts at byte 63680 and ends the 64000.
    for (int y = 0; y < 200; y++)
        png_write_row(png, const_cast<png_bytep>(screen + y * 320));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a failed close means a failed shot.
    return std::fclose(f) == 0 ? 0 : -1;
}
}  // namespace

int writeshot(const char* path, const uint8_t* screen)
{
    const int fd = pf_startfile(path);
    return fd >= 0 ? writeshotfd(fd, screen) : -1;
}

int writeshotfd(int fd, const uint8_t* screen) { return writeshotto(pf_streamof(fd), screen); }
