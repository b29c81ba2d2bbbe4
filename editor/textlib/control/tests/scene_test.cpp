// What the control shows, as a user sees it, headless and on a private X
// server: 30 sentences with a locked one over three rows, phrases of both
// levels with every kind and colour, a tag phrase, a selection and
// correspondence spans. The picture equals its golden in the fixed-metric
// test font and in IPA Gothic on both back ends (so headless gives the X
// picture), and on X the server's image equals the layer's. The spans of a
// real translation come from the real server's GetEquiv.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "edit_fixture.h"
#include "editor_app/quillsrv.h"
#include "platform/fs.h"
#include "quillsrv_env.h"
#include "test_dic.h"
#include "textlib/control/wedit.h"
#include "xvfb.h"

namespace textlib {
namespace {

using edittest::RowTop;

class CTestApp : public CWinApp {};
CTestApp theTestApp;

constexpr int kW = 640, kH = 6 + 24 * 16;
constexpr std::uint32_t kLightGrey = 0xC0C0C0, kGrey = 0x808080, kBlue = 0xFF0000, kRed = 0x0000FF;

enum class Face { kTest, kIpa };
struct Backend {
  bool x11;
  Face face;
};

std::string Label(const Backend& b) {
  return std::string(b.x11 ? "X11" : "Headless") + (b.face == Face::kTest ? "TestFont" : "IpaGothic");
}
std::string Name(const ::testing::TestParamInfo<Backend>& p) { return Label(p.param); }
void PrintTo(const Backend& b, std::ostream* os) { *os << Label(b); }

class Scene : public afxtest::AfxTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    afxtest::AfxTest::SetUp();
    UITEST_USE_BACKEND(x_, GetParam().x11);
    ASSERT_NO_FATAL_FAILURE(edittest::ShowInOwner(owner, edit, nullptr, kW, kH));
    if (GetParam().face == Face::kIpa) {
      LOGFONTA lf{};
      lf.lfHeight = -16;
      lf.lfCharSet = 128;
      std::strcpy(lf.lfFaceName, "ＭＳ ゴシック");
      edit.SetFont(lf, 0);
    }
  }
  void TearDown() override {
    if (edit.m_hWnd) edit.DestroyWindow();
    if (owner.m_hWnd) owner.DestroyWindow();
    afxtest::AfxTest::TearDown();
  }
  // Sentence 1 locked over three rows; 2 phrases; 3 a tag phrase; 4 a
  // selection; 5 the correspondence (spans set by the caller); 6-30 plain.
  void Build() {
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "あ";
    edit.SetText(1, longText.c_str(), 0);
    edit.SetText(1, "A long sentence.", 1);
    edit.InsertSentence(1, "一二三四五六七八九十", "phrases of every kind");
    ASSERT_NO_FATAL_FAILURE(edittest::InsertTagged(edit, 2, "<A HREF=\"x.htm\">リンク</A>を押す。", "Press the link."));
    edit.InsertSentence(3, "選択された文です。", "A selected sentence.");
    edit.InsertSentence(4, "犬が走る。", "The dog runs.");
    for (std::uint32_t i = 5; i < 30; ++i) edit.InsertSentence(i, "猫が鳴く。", "The cat mews.");
    edit.ToggleLock(1);
    SentenceStore& st = edit.Store();
    // Level 1 with kinds 1-7 in its user word, level 2 with its kinds, the
    // Stay and Html colours on each, and one swapped.
    const std::uint16_t attrs[10] = {0x400, 0x400 | 0x3000, 0x400 | 0xC000, 0x800, 0x800 | 0x3000,
                                     0x800 | 0xC000, 0x400 | 0x100, 0x400, 0x800, 0x400};
    for (int p = 1; p <= 10; ++p) {
      st.SetCharAttr(2, p, static_cast<std::uint16_t>(kDefaultAttr | attrs[p - 1]), 0);
      st.SetCharUserWord(2, p, static_cast<std::uint16_t>((attrs[p - 1] & 0x800) ? (p % 7 + 1) << 8 : p % 7 + 1), 0);
    }
    edit.ScrollToSentence(1);
    edit.MoveCaret(4, 3, 0);
    edit.Layout()->SetSelection({4, 3, 0}, {4, 6, 0}, 0);
  }
  void Show(const std::int16_t* spans) {
    if (spans) edit.Layout()->SetCorrespondence(5, spans);
    edit.Redraw(1);
    bridge::Pump();
  }
  std::string Snap(const char* name) {
    const std::string path = folders_.root() + "/" + name + ".png";
    EXPECT_TRUE(bridge::Snapshot(owner.m_hWnd, path));
    if (GetParam().x11) {
      const std::string xs = folders_.root() + "/" + name + ".x.png";
      EXPECT_TRUE(bridge::XImagePng(owner.m_hWnd, xs));
      EXPECT_TRUE(bridge::SamePixels(path, xs)) << "the X server's picture differs from the layer's: " << xs;
    }
    return path;
  }
  // The picture against its golden in the source tree; WELM_UPDATE_GOLDEN=1
  // writes it there instead.
  static void ExpectGolden(const std::string& png, const std::string& name) {
    const std::string golden = std::string(std::getenv("WELM_SOURCE_DIR")) + "/editor/textlib/control/tests/golden/" + name;
    if (std::getenv("WELM_UPDATE_GOLDEN")) {
      std::filesystem::copy_file(png, golden, std::filesystem::copy_options::overwrite_existing);
      return;
    }
    EXPECT_TRUE(bridge::SamePixels(png, golden)) << "differs from " << golden << "; drawn: " << png;
  }
  int Row(std::uint32_t s) {
    for (int r = 1; r <= edit.Layout()->VisibleRows(); ++r)
      if (edit.Layout()->GetRowSentence(r) == s) return r;
    return -1;
  }

  uitest::Xvfb x_;
  CWnd owner;
  WEdit edit;
};

TEST_P(Scene, ThePictureIsItsGoldenOnEitherBackEnd) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Show(nullptr);
  const std::string png = Snap("scene");
  ExpectGolden(png, GetParam().face == Face::kTest ? "scene_testfont.png" : "scene_ipagothic.png");
  if (GetParam().face != Face::kTest) return;
  // Padlock and number on the first of sentence 1's three rows only.
  EXPECT_EQ(bridge::Pixel(png, 7, RowTop(1) + 10), 0u);
  for (int r : {2, 3}) {
    EXPECT_EQ(bridge::CountNot(png, 0, RowTop(r), 11, RowTop(r) + 16, kLightGrey), 0) << r;
    EXPECT_EQ(bridge::CountNot(png, 11, RowTop(r), 48, RowTop(r) + 16, kLightGrey), 0) << r;
  }
  // Sentence 2's colours: the inside of each cell is its background, the
  // outline its text colour.
  const int y = RowTop(Row(2)) + 8, left = edit.TextLeft(0);
  struct Cell { int p; std::uint32_t back, text; } cells[] = {
      {1, kLightGrey, 0}, {2, kLightGrey, kBlue}, {3, kLightGrey, kRed}, {4, kGrey, 0},
      {5, kGrey, kBlue},  {6, kGrey, kRed},        {7, 0, 0xFFFFFF}};
  for (const Cell& c : cells) {
    const int x = left + 16 * (c.p - 1);
    EXPECT_EQ(bridge::Pixel(png, x + 8, y), c.back) << "character " << c.p;
    EXPECT_EQ(bridge::Pixel(png, x, y), c.text) << "character " << c.p;
  }
  // The selection on sentence 4's characters 3-6.
  EXPECT_EQ(bridge::Pixel(png, left + 16 * 2 + 8, RowTop(Row(4)) + 8), bridge::SysColour(bridge::kColourHighlight));
  EXPECT_EQ(bridge::Pixel(png, left + 16 * 6 + 8, RowTop(Row(4)) + 8), bridge::SysColour(bridge::kColourWindow));
  // The correspondence display takes the selection's place: source
  // characters 2-3 and "dog" of sentence 5, the caret side's first span
  // selected, the other drawn swapped.
  const std::int16_t spans[] = {1, 1, 2, 4, 4, 3};
  Show(spans);
  const std::string corr = Snap("spans");
  const int y5 = RowTop(Row(5)) + 8;
  EXPECT_EQ(bridge::Pixel(corr, left + 16 * 2 + 8, RowTop(Row(4)) + 8), bridge::SysColour(bridge::kColourWindow));
  EXPECT_EQ(bridge::Pixel(corr, left + 16 + 8, y5), bridge::SysColour(bridge::kColourHighlight));
  EXPECT_EQ(bridge::Pixel(corr, left + 16 * 2 + 8, y5), bridge::SysColour(bridge::kColourHighlight));
  EXPECT_EQ(bridge::Pixel(corr, left + 16 * 3 + 8, y5), bridge::SysColour(bridge::kColourWindow));
  const int t = edit.TextLeft(1);
  EXPECT_EQ(bridge::Pixel(corr, t + 8 * 3 + 4, y5), bridge::SysColour(bridge::kColourWindow));
  for (int b = 4; b < 7; ++b) EXPECT_EQ(bridge::Pixel(corr, t + 8 * b + 4, y5), 0u) << b;   // swapped: on window text
  EXPECT_EQ(bridge::Pixel(corr, t + 8 * 7 + 4, y5), bridge::SysColour(bridge::kColourWindow));
}

INSTANTIATE_TEST_SUITE_P(Backends, Scene,
                         ::testing::Values(Backend{false, Face::kTest}, Backend{true, Face::kTest},
                                           Backend{false, Face::kIpa}, Backend{true, Face::kIpa}),
                         Name);

// The spans of a real translation: 犬が走る。 through the real server, the
// record GetEquiv gives for the first character, shown on sentence 5.
class ServerScene : public Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    install_ = folders_.root() + "/inst";
    ASSERT_NO_FATAL_FAILURE(testdic::makeInstall(install_));
    const std::string bin = folders_.root() + "/bin";
    ASSERT_TRUE(plat::makeDirs(bin));
    ASSERT_EQ(symlink(testenv::program("vexa1je3.srv").c_str(), (bin + "/vexa1je3.srv").c_str()), 0);
    q_ = std::make_unique<editor::Quillsrv>(editortest::optionsIn(bin));
    ASSERT_TRUE(q_->IsConnected());
    ASSERT_EQ(q_->Init(install_.c_str(), 60000), 0);
  }
  void TearDown() override {
    q_.reset();
    Scene::TearDown();
  }
  std::string install_;
  std::unique_ptr<editor::Quillsrv> q_;
};

TEST_P(ServerScene, TheServersSpansAreDrawnOnTheirCharacters) {
  ASSERT_NO_FATAL_FAILURE(Build());
  char english[1024];
  editor::LONG n = sizeof english;
  ASSERT_EQ(q_->TranslateSimple(0, "犬が走る。", &n, english, nullptr, 0), 0);
  ASSERT_EQ(edit.SetText(5, english, 1), 0);
  std::int16_t record[22] = {};
  editor::LONG item = -1, len = sizeof record;
  ASSERT_GE(q_->GetEquiv(0, 0, &item, &len, reinterpret_cast<char*>(record)), 0);
  ASSERT_GE(record[0], 1);
  ASSERT_GE(record[1], 1);
  Show(record);
  ASSERT_EQ(edit.Layout()->CorrespondenceSentence(), 5u);
  const std::string png = Snap("server");
  // Every span's characters are marked (highlighted or swapped), their
  // neighbours outside every span are not.
  const int y = RowTop(Row(5)) + 8;
  const std::uint32_t window = bridge::SysColour(bridge::kColourWindow);
  auto inSpan = [&](int side, int byte) {
    for (int i = 0; i < edit.Layout()->CorrespondenceCount(side); ++i) {
      const int at = side == 0 ? i : record[0] + i;
      if (byte >= record[2 + 2 * at] && byte < record[2 + 2 * at] + record[3 + 2 * at]) return true;
    }
    return false;
  };
  const int sourceBytes = 10, englishBytes = static_cast<int>(std::strlen(english));
  for (int side = 0; side < 2; ++side) {
    const int width = side == 0 ? 2 : 1, bytes = side == 0 ? sourceBytes : englishBytes;
    for (int b = 0; b < bytes; b += width) {
      const int x = edit.TextLeft(side) + 8 * b + 4;
      if (inSpan(side, b)) EXPECT_NE(bridge::Pixel(png, x, y), window) << "side " << side << " byte " << b;
      else EXPECT_EQ(bridge::Pixel(png, x, y), window) << "side " << side << " byte " << b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerScene,
                         ::testing::Values(Backend{false, Face::kTest}, Backend{true, Face::kTest}), Name);

}  // namespace
}  // namespace textlib
