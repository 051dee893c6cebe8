/*
 * Builds the bytes of a font bitmap and the text of its metrics, and writes both as FIX.BMP and
 * FIX.BMX. The glyph columns and widths in the metrics must agree with the pixels drawn in
 * writefixfont.
 */
#include "tests/support/fixture.h"
#include "tests/support/support.h"

std::vector<uint8_t> fixturebmp(int w, int h, const std::vector<uint8_t>& sheet, int extra)
{
    // Row 0 is stored last and ends exactly at the end of the file; the w bytes from 886 on stay
    // zero.
    std::vector<uint8_t> b(size_t(886 + w * (h + 1)), 0);
    b[0] = 'B';
    b[1] = 'M';
    b[18] = uint8_t(w & 255);
    b[19] = uint8_t((w >> 8) & 255);
    b[22] = uint8_t(h & 255);
    b[23] = uint8_t((h >> 8) & 255);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            b[size_t(886 + w * (h - y) + x)] = sheet[size_t(y * w + x)];
    if (extra >= 0)
        b.resize(b.size() + size_t(extra), 0);
    else
        b.resize(b.size() - size_t(-extra));
    return b;
}

std::string fixmetrics(int spacing)
{
    std::string m;
    for (int c = 0; c < 256; c++) {
        int col = 0, width = 0;
        if (c == 65)
            width = 3;
        if (c == 66) {
            col = 3;
            width = 2;
        }
        m += std::to_string(col) + " 0 " + std::to_string(width) + "\n";
    }
    m += "10 " + std::to_string(spacing) + "\n";
    return m;
}

void writefixfont(int spacing)
{
    // Rows 1 to 8 of 'A' stay 0.
    std::vector<uint8_t> sheet(16 * 10, 0);
    for (int x = 0; x < 3; x++) {
        sheet[size_t(x)] = 1;
        sheet[size_t(9 * 16 + x)] = 2;
    }
    for (int y = 0; y < 10; y++)
        for (int x = 3; x < 5; x++)
            sheet[size_t(y * 16 + x)] = 3;
    writefile("FIX.BMP", fixturebmp(16, 10, sheet));
    writefile("FIX.BMX", fixmetrics(spacing));
}
