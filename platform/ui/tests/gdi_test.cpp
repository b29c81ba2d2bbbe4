// Drawing on memory DCs: exact shapes, fonts by LOGFONT, extents, text
// pixels inside their measured boxes, the fixed-metric test font against its
// golden picture, and bad Shift-JIS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "test_env.h"
#include "ui_test_util.h"

namespace {

using uitest::Image;

// Draws through GDI calls on a Canvas's memory DC, then checks the result either as an Image taken
// from that DC or pixel by pixel with GetPixel. An unpainted canvas is white, so text tests can
// count every other colour as ink. Tests with the real fonts check relations, such as sums, bounds
// and ink inside boxes, while tests with the fixed-metric font check exact numbers. Rectangles
// exclude their right and bottom edges throughout. Pens, brushes and bitmaps have to be selected
// out of a DC before they are deleted.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class Gdi : public ::testing::Test {
 protected:
  void SetUp() override { uitest::headless(); }
  testenv::PrivateFolders folders_;
};

TEST_F(Gdi, ShapesSetExactlyThePixelsGdiDoes) {
  uitest::Canvas c(40, 40);
  HDC dc = c.dc;
  // Columns 2 to 5 and rows 3 to 4, so 4 x 2 = 8 pixels. The count is taken below over this
  // rectangle and over the wider strip around it; equal counts show that nothing spilled.
  RECT r{2, 3, 6, 5};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, red);
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 20, 10);   // 10..19, not 20
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ oldBrush = SelectObject(dc, blue);
  Rectangle(dc, 10, 20, 20, 30);   // red frame 10..19 x 20..29, blue inside
  // Clipping keeps a fill inside the clip rectangle.
  IntersectClipRect(dc, 30, 30, 35, 35);
  RECT big{25, 25, 40, 40};
  FillRect(dc, &big, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  Image img = c.image(folders_.root());
  ASSERT_TRUE(img.ok());
  EXPECT_EQ(img.countIs(RECT{0, 0, 40, 10}, kBlack), 8);
  EXPECT_EQ(img.countIs(r, kBlack), 8);
  EXPECT_EQ(img.countIs(RECT{10, 10, 20, 11}, RGB(255, 0, 0)), 10);
  EXPECT_EQ(img.at(20, 10), kWhite);
  // The outer square has 10 x 10 = 100 pixels and the inside 8 x 8 = 64, which leaves 36 for the
  // frame.
  EXPECT_EQ(img.countIs(RECT{10, 20, 20, 30}, RGB(255, 0, 0)), 36);
  EXPECT_EQ(img.countIs(RECT{11, 21, 19, 29}, RGB(0, 0, 255)), 64);
  EXPECT_EQ(img.at(20, 25), kWhite);
  // The fill asked for 15 x 15 pixels, but only the 5 x 5 of the clip may turn black. The same 25
  // in both counts places them all inside the clip.
  EXPECT_EQ(img.countIs(RECT{25, 25, 40, 40}, kBlack), 25);
  EXPECT_EQ(img.countIs(RECT{30, 30, 35, 35}, kBlack), 25);
  // Objects still selected are not deleted; once selected out they are.
  EXPECT_FALSE(DeleteObject(red));
  // The refused delete must have left the pen intact, since the second attempt is expected to
  // succeed once the old objects are back.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_TRUE(DeleteObject(blue));
}

TEST_F(Gdi, JapaneseFaceNamesResolveToTheIpaFonts) {
  struct Case {
    const char* face;
    const char* file;
  } cases[] = {
      {"ＭＳ Ｐゴシック", "ipagp.ttf"}, {"ＭＳ ゴシック", "ipag.ttf"}, {"ＭＳ 明朝", "ipam.ttf"},
      {"ＭＳ Ｐ明朝", "ipamp.ttf"},     {"System", "ipagp.ttf"},      {"IPAMincho", "ipam.ttf"},
      {"No Such Face", "ipagp.ttf"},    {"", "ipagp.ttf"},
  };
  for (const Case& c : cases) {
    std::string f = ui::fontFileFor(c.face);
    // Matching part of the path leaves the font folder open. The names still tell the faces apart,
    // as "ipag.ttf" does not occur in "ipagp.ttf".
    EXPECT_NE(f.find(c.file), std::string::npos) << c.face << " -> " << f;
  }
}

TEST_F(Gdi, AnySaneLogfontGivesAFontWithConsistentMetrics) {
  uitest::Canvas c(10, 10);
  // In a LOGFONT a negative height asks for the character height, a positive one for the whole
  // cell, and 0 for a default. The extremes must still give usable metrics, though not the size
  // asked for.
  for (int h : {-12, -16, 0, 20, -1, -100000, 100000, 1}) {
    c.font("ＭＳ Ｐゴシック", h);
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent) << h;
    EXPECT_GT(tm.tmHeight, 0) << h;
    EXPECT_GT(tm.tmAveCharWidth, 0) << h;
    // The cell includes internal leading on top of the character height, so -16 must give a cell
    // of at least 16.
    if (h < 0 && h > -1000) {
      EXPECT_GE(tm.tmHeight, -h) << h;
    }
    if (h == 20) {
      EXPECT_NEAR(tm.tmHeight, 20, 1);
    }
  }
}

// Kanji, kana, half-width kana and ASCII in Gothic and Mincho.
const char* const kRuns[] = {"日本語漢字", "ひらがなカタカナ", "ﾊﾝｶｸｶﾅ", "ASCII text", "混ぜたMixｶﾅ"};
// Each style comes in a fixed-pitch and a proportional (Ｐ) form, so the extent rules are tried
// with equal and unequal advances.
const char* const kFaces[] = {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝"};

// Steps through each run one Shift-JIS character at a time, adding up single extents, and compares
// the total and the running ends with what the calls report for the whole run.
TEST_F(Gdi, ARunsExtentIsTheSumOfItsCharacters) {
  uitest::Canvas c(10, 10);
  HDC dc = c.dc;
  for (const char* face : kFaces) {
    c.font(face, -16);
    for (const char* run : kRuns) {
      int len = static_cast<int>(std::strlen(run));
      SIZE whole;
      ASSERT_TRUE(GetTextExtentPoint32A(dc, run, len, &whole));
      int sum = 0;
      std::vector<int> ends;
      for (int i = 0; i < len;) {
        // Lead bytes are 0x81 to 0x9F and 0xE0 upward. The half-width kana between them are single
        // bytes, so "ｶﾅ" is two characters in two bytes.
        int n = (static_cast<unsigned char>(run[i]) >= 0x81 && static_cast<unsigned char>(run[i]) <= 0x9F) ||
                        static_cast<unsigned char>(run[i]) >= 0xE0 ? 2 : 1;
        SIZE one;
        GetTextExtentPoint32A(dc, run + i, n, &one);
        sum += one.cx;
        // Both bytes of a double-byte character carry the same end: two characters 16 wide give
        // 16, 16, 32, 32.
        for (int k = 0; k < n; ++k) ends.push_back(sum);
        i += n;
      }
      EXPECT_EQ(whole.cx, sum) << face << " " << run;
      std::vector<int> dx(len);
      int fit = 0;
      // The limit of half the width governs fit alone; dx is expected to be filled for all len
      // bytes, including those beyond the limit.
      GetTextExtentExPointA(dc, run, len, sum / 2, &fit, dx.data(), nullptr);
      EXPECT_EQ(dx, ends) << face << " " << run;
      EXPECT_GT(fit, 0);
      EXPECT_LT(fit, len);
      EXPECT_LE(dx[fit - 1], sum / 2);
    }
  }
}

TEST_F(Gdi, TextPixelsLieInsideEachRunsMeasuredBox) {
  const int W = 420, H = 260;
  uitest::Canvas c(W, H);
  HDC dc = c.dc;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 160));
  std::vector<RECT> boxes;
  int y = 4;
  for (const char* face : kFaces) {
    c.font(face, -18);
    int x = 4;
    for (const char* run : {kRuns[0], kRuns[1], kRuns[2], kRuns[3]}) {
      int len = static_cast<int>(std::strlen(run));
      SIZE sz;
      GetTextExtentPoint32A(dc, run, len, &sz);
      // A run that would cross the right edge is not drawn, since ink cut off by the bitmap could
      // not be counted.
      if (x + sz.cx > W) break;
      TextOutA(dc, x, y, run, len);
      boxes.push_back(RECT{x, y, x + sz.cx, y + sz.cy});
      // The gaps of 6 pixels here and 8 between rows keep the boxes apart. Overlapping boxes would
      // count ink twice, and without gaps stray ink could fall into a neighbour's box unnoticed.
      x += sz.cx + 6;
    }
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    y += tm.tmHeight + 8;
  }
  Image img = c.image(folders_.root());
  ASSERT_TRUE(img.ok());
  int total = img.countNot(RECT{0, 0, W, H}, kWhite);
  int inside = 0;
  for (const RECT& b : boxes) {
    int n = img.countNot(b, kWhite);
    EXPECT_GT(n, 20) << "no ink in a run at " << b.left << "," << b.top;
    inside += n;
  }
  if (inside != total) ui::writePng(dc, ::testing::TempDir() + "runs.actual.png");
  // Ink summed over the boxes equals ink on the whole canvas only when no pixel lies outside them.
  EXPECT_EQ(inside, total) << "ink outside the measured boxes; drawn: " << ::testing::TempDir() << "runs.actual.png";
}

// The test font: each character is its cell's outline, single bytes w wide,
// double-byte characters 2w, all h high.
TEST_F(Gdi, TestFontDrawsCellOutlinesEqualToTheGoldenPicture) {
  uitest::Canvas c(120, 24);
  HDC dc = c.dc;
  c.font(ui::kTestFontFace, -16);
  const char* text = "Ab日本ｱ";
  int len = static_cast<int>(std::strlen(text));
  SIZE sz;
  GetTextExtentPoint32A(dc, text, len, &sz);
  EXPECT_EQ(sz.cx, 8 + 8 + 16 + 16 + 8);
  EXPECT_EQ(sz.cy, 16);
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, 4, 4, text, len);
  Image img = c.image(folders_.root());
  ASSERT_TRUE(img.ok());
  // The outline of the third cell, "日", at x 20..35.
  EXPECT_EQ(img.at(20, 4), kBlack);
  // The text starts at (4, 4) and "日" follows two cells of 8, so its cell runs from 4 + 16 = 20 to
  // 35 across and from 4 to 19 down. Its corners are black and its middle stays empty.
  EXPECT_EQ(img.at(35, 19), kBlack);
  EXPECT_EQ(img.at(27, 11), kWhite);
  Image golden(std::string(std::getenv("WELM_SOURCE_DIR")) + "/platform/ui/tests/golden/testfont.png");
  // A golden picture that cannot be loaded counts as a difference, so the drawn one is still
  // written out for comparison.
  bool same = golden.ok() && img.samePixels(golden);
  if (!same) ui::writePng(dc, ::testing::TempDir() + "testfont.actual.png");
  EXPECT_TRUE(same) << "differs from golden/testfont.png; drawn: " << ::testing::TempDir() << "testfont.actual.png";
}

TEST_F(Gdi, DrawTextBreaksWordsWithinTheRectangle) {
  uitest::Canvas c(200, 200);
  HDC dc = c.dc;
  c.font(ui::kTestFontFace, -16);
  const char* text = "aaa bbb ccc 日本語の文章です";
  RECT calc{0, 0, 80, 0};
  int h = DrawTextA(dc, text, -1, &calc, DT_WORDBREAK | DT_CALCRECT);
  // 10 single-width cells fit a line: "aaa bbb " / "ccc 日本語" / "の文章です".
  EXPECT_EQ(h, 3 * 16);
  EXPECT_EQ(calc.bottom, 48);
  EXPECT_LE(calc.right, 80);
  RECT r{0, 0, 80, 200};
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text, -1, &r, DT_WORDBREAK);
  Image img = c.image(folders_.root());
  EXPECT_EQ(img.countNot(RECT{80, 0, 200, 200}, kWhite), 0);
  // The third line occupies rows 32 to 47: there must be ink there and none from row 48 on, which
  // matches the height calculated above.
  EXPECT_GT(img.countNot(RECT{0, 32, 80, 48}, kWhite), 0);
  EXPECT_EQ(img.countNot(RECT{0, 48, 80, 200}, kWhite), 0);
  // "&" marks the shortcut letter; "&&" is one "&".
  RECT one{0, 0, 200, 0};
  DrawTextA(dc, "&File && more", -1, &one, DT_SINGLELINE | DT_CALCRECT);
  // What remains visible is "File & more", 11 cells of 8 pixels.
  EXPECT_EQ(one.right, 8 * 11);
}

TEST_F(Gdi, BadShiftJisIsOneReplacementGlyphAndNeverReadPastItsLength) {
  uitest::Canvas canvas(100, 30);
  HDC dc = canvas.dc;
  canvas.font(ui::kTestFontFace, -16);
  struct Case {
    const char* bytes;
    int len;
    int width;
  } cases[] = {
      {"\x82", 1, 8},          // a lead byte at the end
      {"\x82\x20", 2, 16},     // a lead byte without a trail, then a blank
      {"\x82\xA0", 1, 8},      // the length cuts the character
      {"\x85\x40", 2, 16},     // an unassigned code: replacement, then '@'
      {"\xFD\xFF", 2, 16},     // bytes no character starts with
  };
  for (const Case& c : cases) {
    // A copy exactly as long as the length: ASan sees any read beyond it.
    std::vector<char> exact(c.bytes, c.bytes + c.len);
    SIZE sz;
    ASSERT_TRUE(GetTextExtentPoint32A(dc, exact.data(), c.len, &sz));
    // A bad byte takes up one cell of 8 and uses up only itself. For 82 20 that gives 8 for the
    // replacement and 8 for the blank; a decoder that swallowed the second byte would measure 8 in
    // all.
    EXPECT_EQ(sz.cx, c.width) << c.len;
    EXPECT_TRUE(TextOutA(dc, 0, 0, exact.data(), c.len));
  }
}

TEST_F(Gdi, RandomBytesThroughEveryTextCall) {
  uitest::Canvas c(300, 100);
  HDC dc = c.dc;
  c.font("ＭＳ Ｐゴシック", -14);
  // The fixed seed produces the same bytes on every run, so a failure can be repeated. There are
  // no expectations here: the test passes when no call crashes or trips a sanitizer.
  std::mt19937 rng(23);
  for (int round = 0; round < 300; ++round) {
    int len = static_cast<int>(rng() % 40);
    std::vector<char> s(len);
    for (char& c : s) c = static_cast<char>(rng());
    SIZE sz;
    GetTextExtentPoint32A(dc, s.data(), len, &sz);
    // One element more than needed, so that a length of 0, which rng() % 40 can give, still passes
    // a real array.
    std::vector<int> dx(len + 1);
    int fit;
    GetTextExtentExPointA(dc, s.data(), len, 50, &fit, dx.data(), &sz);
    TextOutA(dc, 0, 0, s.data(), len);
    ExtTextOutA(dc, 0, 20, ETO_OPAQUE | ETO_CLIPPED, nullptr, s.data(), static_cast<UINT>(len), nullptr);
    RECT r{0, 40, 300, 100};
    DrawTextA(dc, s.data(), len, &r, DT_WORDBREAK | DT_EXPANDTABS);
    TabbedTextOutA(dc, 0, 60, s.data(), len, 0, nullptr, 0);
  }
}

TEST_F(Gdi, BitBltCopiesBetweenMemoryDcs) {
  uitest::Canvas ca(20, 20), cb(20, 20);
  HDC a = ca.dc, b = cb.dc;
  RECT r{0, 0, 5, 5};
  FillRect(a, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  BitBlt(b, 10, 10, 5, 5, a, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(b, 10, 10), kBlack);
  EXPECT_EQ(GetPixel(b, 14, 14), kBlack);
  EXPECT_EQ(GetPixel(b, 15, 15), kWhite);
  EXPECT_EQ(GetPixel(b, 9, 9), kWhite);
  // A point outside the bitmap yields CLR_INVALID rather than a colour.
  EXPECT_EQ(GetPixel(b, 100, 100), CLR_INVALID);
}

// A copy within one DC onto an overlapping place (a scroll) reads every
// pixel before it is written over, in each direction, inside the clip only.
TEST_F(Gdi, BitBltWithinOneDcMovesThePictureAsAWhole) {
  constexpr int kW = 40, kH = 30, kX = 10, kY = 8, kCw = 20, kCh = 14;
  // Red depends on x alone and green on y alone, and the largest values, 39 x 6 = 234 and 29 x 8 =
  // 232, fit a byte. Every pixel thus has its own colour, which tells where it was copied from.
  auto original = [](int x, int y) { return RGB(x * 6, y * 8, (x + y) * 3); };
  struct Clip {
    const char* name;
    std::vector<RECT> rects;   // none: no clip
  };
  const Clip clips[] = {{"no clip", {}}, {"one rectangle", {{0, 5, 40, 20}}}, {"two rectangles", {{0, 0, 40, 9}, {0, 15, 40, 30}}}};
  // Each shift is smaller than the 20 x 14 block, so source and destination overlap. Moving down
  // by 5, for instance, a copy from the top row first would overwrite row 13 with row 8 before row
  // 13 had been read.
  const POINT shifts[] = {{0, -5}, {0, 5}, {-3, 0}, {4, 0}, {3, -2}, {-2, 6}};
  for (const Clip& clip : clips)
    for (POINT d : shifts) {
      SCOPED_TRACE(std::string(clip.name) + " by " + std::to_string(d.x) + "," + std::to_string(d.y));
      uitest::Canvas c(kW, kH);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) SetPixel(c.dc, x, y, original(x, y));
      HRGN rgn = nullptr;
      for (const RECT& r : clip.rects) {
        HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
        if (!rgn) {
          // The first rectangle's region becomes the result itself; later ones are merged into it
          // and deleted, which leaves one region to free at the end.
          rgn = part;
        } else {
          CombineRgn(rgn, rgn, part, RGN_OR);
          DeleteObject(part);
        }
      }
      if (rgn) SelectClipRgn(c.dc, rgn);
      ASSERT_TRUE(BitBlt(c.dc, kX + d.x, kY + d.y, kCw, kCh, c.dc, kX, kY, SRCCOPY));
      // The clip comes off before the check, because GetPixel does not read pixels outside the
      // clipping region.
      SelectClipRgn(c.dc, nullptr);
      int wrong = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const bool inDest = x >= kX + d.x && x < kX + d.x + kCw && y >= kY + d.y && y < kY + d.y + kCh;
          const bool inClip = !rgn || PtInRegion(rgn, x, y);
          // Only pixels both in the destination and in the clip take the moved colour; the rest
          // keep their own. With a shift of (0, 5) and no clip, (10, 13) must show original(10,
          // 8).
          const COLORREF want = inDest && inClip ? original(x - d.x, y - d.y) : original(x, y);
          wrong += GetPixel(c.dc, x, y) != want;
        }
      EXPECT_EQ(wrong, 0);
      if (rgn) DeleteObject(rgn);
    }
}

TEST_F(Gdi, APngBecomesABitmapAndAnythingElseNone) {
  uitest::Canvas c(6, 4);
  RECT r{2, 1, 4, 3};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(c.dc, &r, red);
  DeleteObject(red);
  std::string path = folders_.root() + "/bmp.png";
  ASSERT_TRUE(ui::writePng(c.dc, path));
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  HBITMAP b = ui::bitmapFromPng(p, bytes.size());
  ASSERT_NE(b, nullptr);
  BITMAP info;
  GetObjectA(b, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 6);
  EXPECT_EQ(info.bmHeight, 4);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, b);
  // Pure red also shows the channel order: with red and blue exchanged this pixel would be blue.
  // (1, 1) lies just left of the filled rectangle.
  EXPECT_EQ(GetPixel(mem, 2, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, 1, 1), kWhite);
  // The bitmap leaves the DC before either is deleted, since a selected object is not deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(b);
  // Cut short, not a PNG, nothing: no bitmap.
  EXPECT_EQ(ui::bitmapFromPng(p, bytes.size() / 2), nullptr);
  const unsigned char junk[] = "not a png at all";
  EXPECT_EQ(ui::bitmapFromPng(junk, sizeof junk), nullptr);
  EXPECT_EQ(ui::bitmapFromPng(nullptr, 0), nullptr);
}

TEST_F(Gdi, TheFaceListOffersTheJapaneseNamesAndTheIpaFamilies) {
  std::vector<std::string> faces;
  // The lambda captures nothing, so that it converts to a plain callback pointer; the vector to
  // fill travels through the LPARAM. Returning 1 asks for the next face.
  auto collect = [](const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM lp) -> int {
    EXPECT_EQ(type, TRUETYPE_FONTTYPE);
    EXPECT_GT(tm->tmHeight, 0);
    reinterpret_cast<std::vector<std::string>*>(lp)->push_back(lf->lfFaceName);
    return 1;
  };
  LOGFONTA all;
  EnumFontFamiliesExA(nullptr, &all, collect, reinterpret_cast<LPARAM>(&faces), 0);
  for (const char* f : {"ＭＳ Ｐゴシック", "ＭＳ 明朝", "IPAGothic", "IPAPMincho"})
    EXPECT_NE(std::find(faces.begin(), faces.end(), f), faces.end()) << f;
  EXPECT_EQ(std::find(faces.begin(), faces.end(), "sans-serif"), faces.end());
  // One face asked for; a callback returning 0 stops the list.
  std::vector<std::string> one;
  LOGFONTA mincho = uitest::logfont("ＭＳ 明朝", 0);
  EnumFontFamiliesExA(nullptr, &mincho, collect, reinterpret_cast<LPARAM>(&one), 0);
  EXPECT_EQ(one, std::vector<std::string>{"ＭＳ 明朝"});
  int calls = 0;
  auto stop = [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM lp) -> int {
    ++*reinterpret_cast<int*>(lp);
    return 0;
  };
  // The enumeration hands back the last value its callback returned, here the 0 that stopped it.
  EXPECT_EQ(EnumFontFamiliesExA(nullptr, &all, stop, reinterpret_cast<LPARAM>(&calls), 0), 0);
  EXPECT_EQ(calls, 1);
}

TEST_F(Gdi, StandardIconsDrawInTheirColours) {
  uitest::Canvas c(5 * 32, 32);
  struct Case {
    const char* id;
    COLORREF colour;   // at the icon's edge of the centre mark
    int x, y;
  } cases[] = {
      {IDI_HAND, RGB(255, 0, 0), 16, 5},
      {IDI_EXCLAMATION, RGB(255, 255, 0), 16, 27},
      {IDI_QUESTION, RGB(0, 0, 255), 6, 16},
      {IDI_ASTERISK, RGB(0, 0, 255), 6, 16},
      {IDI_APPLICATION, RGB(0, 0, 128), 16, 8},
  };
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(DrawIcon(c.dc, 32 * i, 0, LoadIconA(nullptr, cases[i].id)));
  EXPECT_EQ(LoadIconA(nullptr, IDI_HAND), LoadIconA(nullptr, IDI_ERROR));
  EXPECT_NE(reinterpret_cast<void*>(LoadIconA(nullptr, IDI_APPLICATION)), reinterpret_cast<void*>(LoadCursorA(nullptr, IDC_ARROW)));
  Image img = c.image(folders_.root());
  // Icons stand side by side, 32 pixels each, so the sample point is relative to its own icon: for
  // the third one, x is 64 + 6 = 70.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(img.at(32 * i + cases[i].x, cases[i].y), cases[i].colour) << i;
}

}  // namespace
