// Fonts: Shift-JIS decoding, the layer's own fontconfig configuration, font
// files through FreeType, per-code width caches and the fixed-metric test font.
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iconv.h>
#include <map>
#include <mutex>

#include "gdi_internal.h"
#include "platform/sjis.h"

namespace ui::detail {
namespace {

// Code page 932, decoded once: Unicode of every double-byte code and single byte.
struct CodeTable {
  // Indexed by lead byte times 256 plus trail byte. The trailing parentheses zero the table, and 0
  // stays the mark for a code that has no character.
  std::unique_ptr<std::uint32_t[]> dbl{new std::uint32_t[65536]()};
  std::uint32_t single[256] = {};
  CodeTable() {
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    // Converts one character and gives 0 unless the input was used up and exactly one 4-byte code
    // point came out, so a truncated or invalid sequence never leaves a partial value in the
    // tables.
    auto conv = [&](const char* in, std::size_t n) -> std::uint32_t {
      char* ip = const_cast<char*>(in);
      std::uint32_t out = 0;
      char* op = reinterpret_cast<char*>(&out);
      std::size_t il = n, ol = 4;
      // Puts the converter back in its initial state, so that a failed conversion does not affect
      // the next one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0 || ol != 0) return 0;
      return out;
    };
    for (int b = 0; b < 256; ++b) {
      // A lead byte alone is no character; its entry stays 0.
      if (plat::isSjisLead(static_cast<unsigned char>(b))) continue;
      char c = static_cast<char>(b);
      single[b] = b < 0x80 ? static_cast<std::uint32_t>(b) : conv(&c, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!plat::isSjisLead(static_cast<unsigned char>(lead))) continue;
      for (int t = 0x40; t <= 0xFC; ++t) {
        if (t == 0x7F) continue;
        char two[2] = {static_cast<char>(lead), static_cast<char>(t)};
        dbl[(lead << 8) | t] = conv(two, 2);
      }
    }
    iconv_close(cd);
  }
};

// Built on first use, which the language makes thread-safe, then read without a lock. It is not
// destroyed, so it can still be used during exit.
const CodeTable& codes() {
  static const CodeTable* t = new CodeTable;
  return *t;
}

// The configuration every program uses, whatever the user's own says: the
// IPA fonts only, the suite's Windows face names mapped onto them.
const char* kFontConfig = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <dir>/usr/share/fonts/opentype/ipafont-gothic</dir>
  <dir>/usr/share/fonts/opentype/ipafont-mincho</dir>
  <dir>/usr/share/fonts/truetype/fonts-japanese-gothic</dir>
  @ALIASES@
  <match target="pattern">
    <edit name="family" mode="append_last"><string>IPAPGothic</string></edit>
  </match>
</fontconfig>
)";

// Face names the suite and its dialogs use -> IPA family.
const char* const kAliases[][2] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ ゴシック", "IPAGothic"}, {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"ＭＳ ＵＩ ゴシック", "IPAPGothic"}, {"MS UI Gothic", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},      {"MS Gothic", "IPAGothic"},         {"MS Mincho", "IPAMincho"},
    {"MS PMincho", "IPAPMincho"},      {"System", "IPAPGothic"},           {"MS Sans Serif", "IPAPGothic"},
    {"MS Shell Dlg", "IPAPGothic"},    {"MS Shell Dlg 2", "IPAPGothic"},   {"Arial", "IPAPGothic"},
    {"Tahoma", "IPAPGothic"},          {"Terminal", "IPAGothic"},          {"Fixedsys", "IPAGothic"},
    {"Courier", "IPAGothic"},          {"Courier New", "IPAGothic"},       {"Times New Roman", "IPAPMincho"},
    {"Century", "IPAPMincho"},         {"sans-serif", "IPAPGothic"},       {"serif", "IPAPMincho"},
    {"monospace", "IPAGothic"},
};

struct FontSystem {
  // Guards the three maps. resolve and face do not lock it themselves: fontFor and fontFileFor
  // hold it around the calls.
  std::mutex m;
  FcConfig* config = nullptr;
  FT_Library ft = nullptr;
  std::map<std::string, std::string> fileByFace;   // UTF-8 face -> file
  struct FaceRec {
    FT_Face face = nullptr;
    cairo_font_face_t* plain = nullptr;
    cairo_font_face_t* bold = nullptr;
    cairo_font_face_t* oblique = nullptr;
    cairo_font_face_t* boldOblique = nullptr;
  };
  std::map<std::string, FaceRec> faces;   // by file
  // Fonts by size and style: a LOGFONT asked for again shares its widths.
  std::map<std::string, std::shared_ptr<FontData>> fonts;

  FontSystem() {
    std::string aliases;
    for (auto& a : kAliases) {
      // Each rule swaps the requested family for its IPA counterpart. The binding "same" keeps the
      // match as strong as the name it replaces.
      aliases += "<match target=\"pattern\"><test name=\"family\"><string>";
      aliases += a[0];
      aliases += "</string></test><edit name=\"family\" mode=\"assign\" binding=\"same\"><string>";
      aliases += a[1];
      aliases += "</string></edit></match>\n";
    }
    std::string text = kFontConfig;
    // 9 is the length of the placeholder, both at signs included.
    text.replace(text.find("@ALIASES@"), 9, aliases);
    config = FcConfigCreate();
    // The literals above are compiled to code page 932: fontconfig reads UTF-8.
    std::string utf8 = plat::toUtf8(text);
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(utf8.c_str()), FcTrue);
    FcConfigBuildFonts(config);
    FT_Init_FreeType(&ft);
  }

  // Maps a face name to a font file through the private configuration. Results are cached, an
  // empty one too, so a failed search is not repeated; the key carries the pitch byte because that
  // picks the family when the name is empty.
  std::string resolve(const std::string& faceUtf8, BYTE pitchAndFamily) {
    std::string key = faceUtf8 + "\x01" + std::to_string(pitchAndFamily);
    auto it = fileByFace.find(key);
    if (it != fileByFace.end()) return it->second;
    std::string family = faceUtf8;
    if (family.empty()) {
      // The high four bits hold the family and the low two the pitch. Roman is tested first, so a
      // fixed-pitch roman request gets serif.
      if ((pitchAndFamily & 0xF0) == FF_ROMAN) family = "serif";
      else if ((pitchAndFamily & 3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN) family = "monospace";
      else family = "sans-serif";
    }
    std::string file;
    if (FcPattern* pat = FcPatternCreate()) {
      FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
      // FcFontMatch expects both substitutions beforehand: the first applies the alias rules, the
      // second fills in what the pattern leaves open.
      FcConfigSubstitute(config, pat, FcMatchPattern);
      FcDefaultSubstitute(pat);
      FcResult res;
      if (FcPattern* match = FcFontMatch(config, pat, &res)) {
        FcChar8* f = nullptr;
        // The string belongs to the match, so it is copied before the pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f) file = reinterpret_cast<char*>(f);
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pat);
    }
    fileByFace[key] = file;
    return file;
  }

  // Opens a file once and makes its four style variants, which share the one FT_Face and differ in
  // the synthesis cairo applies. The returned pointer stays good, as map nodes do not move and no
  // entry is removed here.
  FaceRec* face(const std::string& file) {
    auto it = faces.find(file);
    if (it != faces.end()) return &it->second;
    FaceRec r;
    if (!ft || FT_New_Face(ft, file.c_str(), 0, &r.face) != 0) return nullptr;
    r.plain = cairo_ft_font_face_create_for_ft_face(r.face, 0);
    r.bold = cairo_ft_font_face_create_for_ft_face(r.face, 0);
    cairo_ft_font_face_set_synthesize(r.bold, CAIRO_FT_SYNTHESIZE_BOLD);
    r.oblique = cairo_ft_font_face_create_for_ft_face(r.face, 0);
    cairo_ft_font_face_set_synthesize(r.oblique, CAIRO_FT_SYNTHESIZE_OBLIQUE);
    r.boldOblique = cairo_ft_font_face_create_for_ft_face(r.face, 0);
    cairo_ft_font_face_set_synthesize(r.boldOblique, CAIRO_FT_SYNTHESIZE_BOLD | CAIRO_FT_SYNTHESIZE_OBLIQUE);
    return &faces.emplace(file, r).first->second;
  }
};

FontSystem& fonts() {
  static FontSystem* f = new FontSystem;
  return *f;
}

constexpr int kMaxEm = 4096;   // larger requests are drawn at this size
constexpr int kDefaultEm = 16;

bool isTestFace(const char* face) { return std::strcmp(face, ui::kTestFontFace) == 0; }

// Marks every cache slot as not yet known: -1 for widths, since 0 is a real width, and 0 for
// glyphs, which glyphOf stores as index plus one.
void finishData(FontData& d) {
  for (auto& w : d.width1) w.store(-1, std::memory_order_relaxed);
  for (auto& g : d.glyph1) g.store(0, std::memory_order_relaxed);
  d.width2.reset(new std::atomic<std::int16_t>[65536]);
  d.glyph2.reset(new std::atomic<std::uint32_t>[65536]);
  for (int i = 0; i < 65536; ++i) {
    d.width2[i].store(-1, std::memory_order_relaxed);
    d.glyph2[i].store(0, std::memory_order_relaxed);
  }
}

}  // namespace

// Reads the character at i, which must be below len. A lead byte with a valid partner gives both
// bytes as one code: 0x82 0xA0 becomes 0x82A0, 2 bytes long. A lead byte at the end or with a
// wrong partner counts as one replacement byte, so the following byte is decoded by itself and a
// caller's loop moves on by at least one.
Char decodeAt(const unsigned char* s, int len, int i) {
  unsigned char b = s[i];
  if (plat::isSjisLead(b)) {
    if (i + 1 < len) {
      unsigned code = (static_cast<unsigned>(b) << 8) | s[i + 1];
      if (codes().dbl[code]) return {code, 2};
    }
    return {kReplacement, 1};
  }
  if (b >= 0x80 && !codes().single[b]) return {kReplacement, 1};
  return {b, 1};
}

// Returns 0 for a code without a character, lone lead bytes included.
unsigned codeToUnicode(unsigned code) {
  if (code < 256) return codes().single[code];
  if (code < 65536) return codes().dbl[code];
  return 0x3013;   // GETA MARK, the customary stand-in for a character that cannot be shown
}

// Width in pixels, measured on first use and then kept. The code must be below 65536 or
// kReplacement, because the caches are indexed with it. Threads may race here: they compute the
// same value, so relaxed atomics are enough.
int FontData::widthOf(unsigned code) {
  constexpr auto relaxed = std::memory_order_relaxed;
  // The test font needs no glyphs: with em 16 a single-byte code is 8 wide and a double-byte one
  // 16, with em 15 it is 7 and 14. The replacement counts as single.
  if (testFont) return code >= 256 && code != kReplacement ? 2 * (em / 2) : em / 2 > 0 ? em / 2 : 1;
  if (code < 256) {
    int w = width1[code].load(relaxed);
    if (w >= 0) return w;
  } else if (code == kReplacement) {
    int w = replacementWidth.load(relaxed);
    if (w >= 0) return w;
  } else {
    int w = width2[code].load(relaxed);
    if (w >= 0) return w;
  }
  cairo_glyph_t g{glyphOf(code), 0, 0};
  cairo_text_extents_t ext;
  cairo_scaled_font_glyph_extents(scaled, &g, 1, &ext);
  // The upper bound is what the 16-bit cache can hold, and the lower keeps a negative advance from
  // being taken for the unknown mark.
  int w = std::clamp(static_cast<int>(std::lround(ext.x_advance)), 0, 32767);
  if (code < 256) width1[code].store(w, relaxed);
  else if (code == kReplacement) replacementWidth.store(w, relaxed);
  else width2[code].store(static_cast<std::int16_t>(w), relaxed);
  return w;
}

std::uint32_t FontData::glyphOf(unsigned code) {
  std::atomic<std::uint32_t>* slot =
      code < 256 ? &glyph1[code] : code == kReplacement ? &replacementGlyph : &glyph2[code];
  // Slots hold the index plus one, so that glyph 0, the font's missing glyph, can be cached as
  // well.
  if (std::uint32_t known = slot->load(std::memory_order_relaxed)) return known - 1;
  std::uint32_t idx = 0;
  if (scaled) {
    // The face is shared by sizes and styles, so cairo has to lock it and set it to this size
    // while it is used. Each successful lock needs its unlock.
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    if (face) {
      unsigned cp = codeToUnicode(code);
      idx = cp ? FT_Get_Char_Index(face, cp) : 0;
      // The character is not in the font: show the GETA MARK. The replacement code has already
      // been looked up as that mark.
      if (!idx && code != kReplacement) idx = FT_Get_Char_Index(face, 0x3013);
      cairo_ft_scaled_font_unlock_face(scaled);
    }
  }
  slot->store(idx + 1, std::memory_order_relaxed);
  return idx;
}

// Returns the shared metrics and caches for a LOGFONT. The key holds name, clamped height, style
// flags and pitch; fields outside it, such as lfWidth and the escapement, have no effect on the
// result. The map keeps a reference, so an entry outlives the fonts created from it.
std::shared_ptr<FontData> fontFor(const LOGFONTA& lfIn) {
  LOGFONTA lf = lfIn;
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  long h = lf.lfHeight;
  if (h < -kMaxEm) h = -kMaxEm;
  if (h > kMaxEm) h = kMaxEm;
  // There are two weights only: 600 and above is drawn bold, the rest normal.
  bool bold = lf.lfWeight >= 600;
  bool italic = lf.lfItalic != 0;
  FontSystem& fs = fonts();
  std::lock_guard<std::mutex> g(fs.m);
  std::string key = std::string(lf.lfFaceName) + "\x01" + std::to_string(h) + "/" + std::to_string(bold) +
                    std::to_string(italic) + std::to_string(lf.lfUnderline != 0) + std::to_string(lf.lfStrikeOut != 0) +
                    "/" + std::to_string(lf.lfPitchAndFamily);
  auto it = fs.fonts.find(key);
  if (it != fs.fonts.end()) return it->second;

  auto d = std::make_shared<FontData>();
  d->weight = bold ? FW_BOLD : FW_NORMAL;
  d->italic = italic;
  d->underline = lf.lfUnderline != 0;
  d->strikeOut = lf.lfStrikeOut != 0;
  finishData(*d);
  // The test face gets metrics by arithmetic alone, the same on any machine. Em 12 gives height
  // 12, ascent 9, descent 3, average width 6 and maximum 12.
  if (isTestFace(lf.lfFaceName)) {
    d->testFont = true;
    d->em = h == 0 ? kDefaultEm : static_cast<int>(h < 0 ? -h : h);
    if (d->em < 2) d->em = 2;
    d->height = d->em;
    d->ascent = d->em - d->em / 4;
    d->descent = d->height - d->ascent;
    d->aveWidth = d->em / 2;
    d->maxWidth = 2 * (d->em / 2);
    fs.fonts[key] = d;
    return d;
  }
  d->file = fs.resolve(plat::toUtf8(lf.lfFaceName), lf.lfPitchAndFamily);
  FontSystem::FaceRec* fr = d->file.empty() ? nullptr : fs.face(d->file);
  if (!fr) {
    // No font file at all: the test font's metrics keep layout going.
    LOGFONTA t = lf;
    std::strcpy(t.lfFaceName, ui::kTestFontFace);
    // The nested call locks the same mutex, which is not recursive, so it is released here and
    // taken again for the guard to release. The nesting ends after one step because the test face
    // returns before any file is looked up.
    fs.m.unlock();
    auto r = fontFor(t);
    fs.m.lock();
    return r;
  }
  FT_Face face = fr->face;
  int em;
  // A negative height is the em size itself. A positive one is the height of the whole cell and is
  // scaled down: with 1000 units per em and a cell of 1200 units, height 24 gives em 20.
  // FreeType's descender is negative, hence the subtraction.
  if (h < 0) em = static_cast<int>(-h);
  else if (h == 0) em = kDefaultEm;
  else {
    double cell = static_cast<double>(face->ascender - face->descender);
    em = cell > 0 ? static_cast<int>(std::lround(h * face->units_per_EM / cell)) : static_cast<int>(h);
  }
  if (em < 1) em = 1;
  d->em = em;
  cairo_font_face_t* cf = bold ? (italic ? fr->boldOblique : fr->bold) : (italic ? fr->oblique : fr->plain);
  cairo_matrix_t fm, ctm;
  cairo_matrix_init_scale(&fm, em, em);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* opt = cairo_font_options_create();
  cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
  // Rounds advances to whole pixels, which keeps the integer widths in step with what is drawn.
  cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_SLIGHT);
  d->scaled = cairo_scaled_font_create(cf, &fm, &ctm, opt);
  cairo_font_options_destroy(opt);
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(d->scaled, &fe);
  d->ascent = static_cast<int>(std::lround(fe.ascent));
  d->descent = static_cast<int>(std::lround(fe.descent));
  d->height = d->ascent + d->descent;
  d->maxWidth = static_cast<int>(std::lround(fe.max_x_advance));
  // The width of a lower-case x stands for the average. This fills a cache slot, so scaled has to
  // be set by now.
  d->aveWidth = d->widthOf('x');
  if (d->aveWidth <= 0) d->aveWidth = (em + 1) / 2;
  fs.fonts[key] = d;
  return d;
}

// Lists each name once: Japanese ones first, then the other aliases without the generic families,
// then the IPA fonts. The names are in the code page of the literals, so they can go straight into
// a LOGFONT.
std::vector<std::string> faceNames() {
  std::vector<std::string> names;
  auto add = [&](const char* n) {
    if (std::find(names.begin(), names.end(), n) == names.end()) names.emplace_back(n);
  };
  auto generic = [](const char* n) {
    return std::strcmp(n, "sans-serif") == 0 || std::strcmp(n, "serif") == 0 || std::strcmp(n, "monospace") == 0;
  };
  for (auto& a : kAliases)
    if (static_cast<unsigned char>(a[0][0]) >= 0x80) add(a[0]);   // the Japanese names first
  for (auto& a : kAliases)
    if (static_cast<unsigned char>(a[0][0]) < 0x80 && !generic(a[0])) add(a[0]);
  for (const char* ipa : {"IPAGothic", "IPAPGothic", "IPAMincho", "IPAPMincho"}) add(ipa);
  return names;
}

}  // namespace ui::detail

namespace ui {

// A null name is treated as an empty one, which with pitch 0 resolves to the sans-serif family.
// The result is empty if no font was found.
std::string fontFileFor(const char* sjisFace) {
  auto& fs = detail::fonts();
  std::lock_guard<std::mutex> g(fs.m);
  return fs.resolve(plat::toUtf8(sjisFace ? sjisFace : ""), 0);
}

}  // namespace ui
