// Template placeholders taken out of texts, output names made to fit their
// 256 bytes, and where a batch writes the outputs of an input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor_app/filecmd.h"
#include "editor_app/filedlg.h"
#include "platform/sjis.h"

using namespace editor;

namespace {

std::string strip(const std::string& in) {
  std::string buf = in;
  StripTemplateTags(buf.data());
  return std::string(buf.c_str());
}

TEST(StripTemplateTags, PlaceholdersGoAndValuesStay) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {
           Case{"A<$n=  Tokyo >B", "ATokyoB"},
           Case{"A<$n>B", "AB"},
           Case{"A<$n x>B", "A<$n x>B"},
           Case{"A<$n  >B", "AB"},
           Case{"<$a=1><$b>-<$c=東京 >です", "1-東京です"},
           Case{"A<$n=  Tokyo  >B", "ATokyo B"},   // one blank before ">" goes
           Case{"A<$name=", "A"},                     // no ">": the rest is the value
           Case{"A<$name=rest of it", "Arest of it"},
           Case{"A<$name", "A<$name"},                // no blank, "=" or ">": kept
           Case{"A<$", "A<$"},
           Case{"<$ >", ""},
           Case{"a<b$c>", "a<b$c>"},
           Case{"", ""},
           Case{"日本語<$社名=株式会社>の", "日本語株式会社の"},
       })
    EXPECT_EQ(strip(c.in), c.out) << c.in;
}

TEST(StripTemplateTags, AFullSentenceOfOpenPlaceholdersStaysInItsBuffer) {
  // 1023 bytes of "<$" runs with no end: nothing is written past the NUL.
  char buf[1024 + 8];
  std::memset(buf, '#', sizeof buf);
  for (int i = 0; i < 1023; ++i) buf[i] = i % 2 ? '$' : '<';
  buf[1023] = '\0';
  const std::string before(buf, 1023);
  StripTemplateTags(buf);
  EXPECT_EQ(std::string(buf), before);
  for (std::size_t i = 1024; i < sizeof buf; ++i) EXPECT_EQ(buf[i], '#');
  StripTemplateTags(nullptr);
}

TEST(MakeOutputFileName, SuffixesByKindAndHtml) {
  struct Case {
    const char* base;
    int side, html;
    const char* out;
  };
  for (const Case& c : {Case{"report", 1, 1, "report_e.html"}, Case{"report", 2, 1, "report_j.html"},
                        Case{"無題", 1, 0, "無題_e.txt"}, Case{"x", 2, 0, "x_j.txt"}, Case{"x", 0, 1, "x"},
                        Case{"x", 3, 0, "x"}}) {
    char name[kOutputNameBytes] = {};
    std::strcpy(name, c.base);
    MakeOutputFileName(name, c.side, c.html);
    EXPECT_STREQ(name, c.out) << c.base << " " << c.side;
  }
}

TEST(MakeOutputFileName, ALongDoubleByteNameIsCutAtACharacterBoundary) {
  for (int html : {0, 1}) {
    for (const char* lead : {"", "a"}) {   // double-byte characters on even and odd offsets
      std::string base = lead;
      while (base.size() + 2 <= 255) base += "漢";
      char name[kOutputNameBytes] = {};
      std::memcpy(name, base.data(), base.size());
      MakeOutputFileName(name, 1, html);
      const std::string got = name;
      const std::string suffix = html ? "_e.html" : "_e.txt";
      ASSERT_LE(got.size(), 255u);
      ASSERT_GT(got.size(), suffix.size());
      EXPECT_EQ(got.substr(got.size() - suffix.size()), suffix);
      const std::string kept = got.substr(0, got.size() - suffix.size());
      EXPECT_EQ(base.compare(0, kept.size(), kept), 0);
      // Every kept character is whole: the kept bytes walk as Shift-JIS to their end.
      std::size_t i = 0;
      while (i < kept.size()) i += plat::isSjisLead(static_cast<unsigned char>(kept[i])) ? 2 : 1;
      EXPECT_EQ(i, kept.size());
      EXPECT_GE(kept.size() + suffix.size(), 254u);   // cut no more than one character too many
    }
  }
}

TEST(BatchOutputPath, BesideTheInputOrInTheOutputFolder) {
  struct Case {
    const char* input;
    const char* folder;
    int flag, html;
    const char* out;
  };
  for (const Case& c : {
           Case{"/in/x.txt", "", kBatchOutTranslation, 0, "/in/x_e.txt"},
           Case{"/in/x.txt", "", kBatchOutPairs, 0, "/in/x.out"},
           Case{"/in/x.txt", "", kBatchOutDocument, 0, "/in/x.jdp"},
           Case{"/in/x.html", "/out", kBatchOutTranslation, 1, "/out/x_e.html"},
           Case{"/in/x.html", "/out/", kBatchOutPairs, 1, "/out/x.out"},
           Case{"/in/x.jdp", "", kBatchOutDocument, 0, "/in/x.jdp"},   // rewritten in place
           Case{"/in/a.b.txt", "", kBatchOutPairs, 0, "/in/a.b.out"},
           Case{"/in/noext", "", kBatchOutDocument, 0, "/in/noext.jdp"},
           Case{"/in/.txt", "", kBatchOutDocument, 0, ""},
           Case{"/in/x.txt", "", 8, 0, ""},
       })
    EXPECT_EQ(BatchOutputPath(c.input, c.folder, c.flag, c.html), c.out) << c.input << " " << c.flag;
}

}  // namespace
