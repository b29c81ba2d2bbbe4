// The batch translation of the program vexa1je3 as a user meets it on a
// private X server: the files typed into the batch dialog, output forms
// ticked with the mouse, the progress window shown mid-batch (its pixels
// from the X server) and its two stop buttons, through the real server;
// the outputs read back. Where the dialogs' controls sit is learnt from
// the same dialogs made headless in this process.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "doc_util.h"
#include "editor_app/batchdlg.h"
#include "editor_app/quillsrv.h"
#include "editor_app/filedlg.h"
#include "platform/sjis.h"
#include "platform/ui/winuser.h"
#include "textlib/document.h"
#include "textlib/workstore.h"
#include "ui_test_util.h"
#include "vexa1je3_fixture.h"
#include "x_input.h"
#include "xvfb.h"

namespace {

constexpr UINT kIdBatch = 32782;
const std::string kBatchTitle = plat::toUtf8("連続ﾌｧｲﾙ翻訳");

// Where a control's centre lies in its top-level window (window corner = 0, 0).
CPoint placeIn(CWnd* top, CWnd* control) {
  CRect r = control->m_rect;
  POINT p{r.left + r.Width() / 2, r.top + r.Height() / 2};
  ::ClientToScreen(control->GetParent()->m_hWnd, &p);
  CRect w;
  top->GetWindowRect(&w);
  return CPoint(p.x - w.left, p.y - w.top);
}
CRect rectIn(CWnd* top, CWnd* control) {
  const CPoint c = placeIn(top, control);
  const CRect r = control->m_rect;
  return CRect(c.x - r.Width() / 2, c.y - r.Height() / 2, c.x - r.Width() / 2 + r.Width(), c.y - r.Height() / 2 + r.Height());
}

struct Places {
  CPoint translationBox, bilingualBox, fileName, stopFile, stopAll;
  CRect bar, status;
  CPoint purposeCombo, textFileName;
};

class ProbeBatchDlg : public editor::DlgBatchFile {
 public:
  using DlgBatchFile::DlgBatchFile;
  Places* places = nullptr;
  void OnInitDone() override {
    places->translationBox = placeIn(GetParent(), GetDlgItem(editor::kIdOutputTranslation));
    places->bilingualBox = placeIn(GetParent(), GetDlgItem(editor::kIdOutputBilingual));
    places->fileName = placeIn(GetParent(), GetParent()->GetDlgItem(edt1));
    GetParent()->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
};

class ProbeTextDlg : public editor::DlgTextFile {
 public:
  using DlgTextFile::DlgTextFile;
  Places* places = nullptr;
  void OnInitDone() override {
    DlgTextFile::OnInitDone();
    places->purposeCombo = placeIn(GetParent(), GetDlgItem(editor::kIdPurposeCombo));
    places->textFileName = placeIn(GetParent(), GetParent()->GetDlgItem(edt1));
    GetParent()->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
};

// The dialogs made headless here, as the program makes them.
Places probePlaces() {
  Places p;
  AfxSetDriven(TRUE);
  {
    ProbeBatchDlg dlg("PROBE", TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT);
    dlg.places = &p;
    dlg.DoModal();
  }
  {
    ProbeTextDlg dlg(editor::kPurposeWrite, "PROBE", FALSE);
    dlg.places = &p;
    dlg.DoModal();
  }
  editor::CBatchProgressDlg progress;
  if (progress.Create(editor::kIdBatchProgressTemplate)) {
    p.stopFile = placeIn(&progress, progress.GetDlgItem(IDCANCEL));
    p.stopAll = placeIn(&progress, progress.GetDlgItem(editor::kIdBatchStopAll));
    p.bar = rectIn(&progress, progress.GetDlgItem(editor::kIdBatchProgress));
    p.status = rectIn(&progress, progress.GetDlgItem(editor::kIdBatchStatus));
    progress.DestroyWindow();
  }
  AfxSetDriven(FALSE);
  return p;
}

class BatchOnX : public Vexa1je3 {
 protected:
  static void SetUpTestSuite() {
    unsetenv("DISPLAY");
    uitest::headless();
    places_ = probePlaces();
  }
  void SetUp() override {
    Vexa1je3::SetUp();
    in_ = folders_.root() + "/in";
    ASSERT_TRUE(plat::makeDirs(in_));
    ASSERT_EQ(plat::regSetString(plat::RegRoot::CurrentUser, "Software\\Welm\\VexaJE\\DIR", "BACKGROUNDDIR", in_), 0);
  }
  void write(const std::string& name, int sentences, const std::string& pattern = "犬が公園で走る。") {
    std::string text;
    for (int i = 0; i < sentences; ++i) text += pattern + "\n";
    ASSERT_TRUE(plat::writeFileAtomic(in_ + "/" + name, text, 0644));
  }
  // The editor on the X server, its main window found.
  bool startEditor() {
    if (!editor_.start(testenv::program("vexa1je3"), {})) return false;
    main_ = waitWindow(30000);
    return main_ != 0;
  }
  // The batch command, the files typed into its dialog, the output forms
  // ticked, OK.
  bool chooseFiles(const std::string& names, bool translation = false, bool bilingual = false) {
    if (!PostMessage(main_, WM_COMMAND, kIdBatch, 0)) return false;
    if (!xtest::WaitWindowNamed(kBatchTitle, 20000)) return false;
    usleep(300000);   // painted and focused
    if (translation && !xtest::ClickInWindow(kBatchTitle, places_.translationBox.x, places_.translationBox.y)) return false;
    if (bilingual && !xtest::ClickInWindow(kBatchTitle, places_.bilingualBox.x, places_.bilingualBox.y)) return false;
    // Back to the file name: a click on a box took the focus.
    if (!xtest::ClickInWindow(kBatchTitle, places_.fileName.x, places_.fileName.y)) return false;
    return xtest::TypeText(names) && xtest::PressKey("Return");
  }
  // Status lines until `want`; every line seen is kept.
  bool until(const std::string& want, int timeoutMs) { return waitStatus(editor_, want, timeoutMs, &seen_); }
  size_t indexOf(const std::string& status) const {
    auto it = std::find(seen_.begin(), seen_.end(), "status: " + status);
    return it == seen_.end() ? std::string::npos : static_cast<size_t>(it - seen_.begin());
  }
  std::string fileStatus(const std::string& name) const { return "ﾌｧｲﾙ" + in_ + "/" + name + "を翻訳中"; }
  // The English of a translation document, one string a sentence.
  std::vector<std::string> englishOf(const std::string& jdp) {
    textlib::WorkStoreSetFolder((folders_.root() + "/").c_str());
    textlib_test::TestHost host(91);
    host.withSettings = false;  // saved as a tool saves it: no settings blocks
    std::vector<std::string> out;
    const int n = textlib::ReadTranslationFile(host, jdp.c_str(), 0, 0);
    for (int s = 1; s <= n; ++s) {
      char trn[2048];
      textlib::LineString line(2048);
      host.store.GetLine(s, &line, 1);
      line.ToSjisBuffer(trn, sizeof trn);
      out.push_back(trn);
    }
    return out;
  }
  // A message box of the editor answered with its default button; false
  // when none comes within timeoutMs.
  bool answerBox(int timeoutMs) {
    int w = 0, h = 0;
    if (!xtest::WaitWindowNamed("VexaJE", timeoutMs, nullptr, nullptr, &w, &h)) return false;
    ++boxes_;
    return xtest::ClickInWindow("VexaJE", w / 2, 4) && xtest::PressKey("Return") && waitGone("VexaJE", 5000);
  }
  static bool waitGone(const std::string& title, int timeoutMs) {
    for (int i = 0; i < timeoutMs / 50; ++i) {
      if (!xtest::WaitWindowNamed(title, 0)) return true;
      usleep(50000);
    }
    return false;
  }
  // Status lines until `want`, answering every box that comes meanwhile.
  bool untilAnswering(const std::string& want, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 1000) {
      if (waitStatus(editor_, want, 500, &seen_)) return true;
      answerBox(0);
    }
    return false;
  }
  // The server process serving this test: a server program running in this
  // test's own runtime folder.
  static pid_t serverPid() {
    const std::string runtime = std::string("XDG_RUNTIME_DIR=") + std::getenv("XDG_RUNTIME_DIR");
    DIR* d = opendir("/proc");
    pid_t found = 0;
    while (dirent* e = d ? readdir(d) : nullptr) {
      const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
      if (pid <= 0 || pid == getpid()) continue;
      const std::string dir = "/proc/" + std::string(e->d_name);
      auto cmd = plat::readFile(dir + "/cmdline");
      auto env = plat::readFile(dir + "/environ");
      if (!cmd || !env || (cmd->find("BRINDOSRV") == std::string::npos && cmd->find(".srv") == std::string::npos)) continue;
      if ((std::string(1, '\0') + *env).find(std::string(1, '\0') + runtime + '\0') != std::string::npos) found = pid;
    }
    if (d) closedir(d);
    return found;
  }
  // Exit; a question about a changed document is answered with its default.
  void exitEditor() {
    PostMessage(main_, WM_COMMAND, ID_APP_EXIT, 0);
    int code = -1;
    for (int i = 0; i < 20 && (code = editor_.wait(1000)) == -1; ++i) answerBox(0);
    EXPECT_EQ(code, 0);
  }
  static Places places_;
  uitest::Xvfb x_;
  testenv::Child editor_;
  HWND main_ = 0;
  std::string in_;
  std::vector<std::string> seen_;
  int boxes_ = 0;
};
Places BatchOnX::places_;

TEST_F(BatchOnX, TwoFilesGoInByteOrderWithTheProgressShownAndTheirDocumentsBesideThem) {
  UITEST_REQUIRE_XVFB(x_);
  write("b.txt", 3, "猫が寝る。");
  // Long enough that the window is still there when it is looked at on an
  // idle machine (a few hundred sentences a second).
  write("a.txt", 600);
  ASSERT_TRUE(startEditor());
  ASSERT_TRUE(chooseFiles("\"b.txt\" \"a.txt\""));

  // Mid-batch: the window names the file and its bar has moved on.
  ASSERT_TRUE(until(fileStatus("a.txt"), 30000));
  const std::string shot = folders_.root() + "/progress.png";
  const COLORREF fill = GetSysColor(COLOR_HIGHLIGHT);
  int filled = 0, ink = 0;
  for (int i = 0; i < 200 && (filled <= 20 || ink <= 60); ++i) {
    usleep(50000);
    if (!xtest::WindowPng(kBatchTitle, shot)) continue;
    uitest::Image img(shot);
    if (!img.ok()) continue;
    filled = img.countIs(places_.bar, fill);
    ink = img.countDark(places_.status);
  }
  EXPECT_GT(filled, 20) << "the bar shows progress";
  EXPECT_GT(ink, 60) << "the status names the file";
  if (const char* keep = std::getenv("WELM_KEEP_SNAPSHOTS")) std::rename(shot.c_str(), (std::string(keep) + "/batch_progress_mid.png").c_str());

  ASSERT_TRUE(until("連続ファイル翻訳は終了しました。", 120000)) << (seen_.empty() ? "" : seen_.back());
  ASSERT_NE(indexOf(fileStatus("b.txt")), std::string::npos);
  EXPECT_LT(indexOf(fileStatus("a.txt")), indexOf(fileStatus("b.txt")));
  const auto a = englishOf(in_ + "/a.jdp"), b = englishOf(in_ + "/b.jdp");
  ASSERT_EQ(a.size(), 600u);
  ASSERT_EQ(b.size(), 3u);
  for (const auto& e : a) EXPECT_GT(e.size(), 3u);
  for (const auto& e : b) EXPECT_GT(e.size(), 3u);
  EXPECT_FALSE(plat::fileExists(in_ + "/a_e.txt"));   // only the translation document was ticked
  EXPECT_FALSE(plat::fileExists(in_ + "/a.out"));
  exitEditor();
}

TEST_F(BatchOnX, EveryOutputFormGoesIntoTheOutputFolderAndHtmlStaysHtml) {
  UITEST_REQUIRE_XVFB(x_);
  const std::string out = folders_.root() + "/out";
  ASSERT_TRUE(plat::makeDirs(out));
  ASSERT_EQ(plat::regSetString(plat::RegRoot::CurrentUser, "Software\\Welm\\VexaJE\\DIR", "BATCHOUTDIR", out), 0);
  ASSERT_TRUE(plat::writeFileAtomic(in_ + "/x.html",
                                    "<html><head><title>t</title></head><body><p>犬が走る。</p><p>猫が寝る。</p></body></html>\n", 0644));
  write("y.txt", 2);
  ASSERT_TRUE(startEditor());
  ASSERT_TRUE(chooseFiles("\"x.html\" \"y.txt\"", true, true));
  ASSERT_TRUE(until("連続ファイル翻訳は終了しました。", 120000)) << (seen_.empty() ? "" : seen_.back());
  for (const char* name : {"x_e.html", "x.out", "x.jdp", "y_e.txt", "y.out", "y.jdp"})
    EXPECT_TRUE(plat::isRegularFile(out + "/" + name)) << name;
  for (const char* name : {"x_e.html", "x.out", "x.jdp", "y_e.txt", "y.out", "y.jdp", "x_e.txt"})
    EXPECT_FALSE(plat::fileExists(in_ + "/" + name)) << name;
  const auto pairs = plat::readFile(out + "/y.out");
  ASSERT_TRUE(pairs);
  EXPECT_EQ(pairs->rfind("--\n犬が公園で走る。\n", 0), 0u) << *pairs;
  const auto english = plat::readFile(out + "/y_e.txt");
  ASSERT_TRUE(english);
  const auto y = englishOf(out + "/y.jdp");
  ASSERT_EQ(y.size(), 2u);
  EXPECT_EQ(*english, y[0] + y[1] + "\n");   // the translation side as the control writes text
  exitEditor();
}

TEST_F(BatchOnX, StopThisFileGoesOnWithTheNextAndStopAllEndsTheBatch) {
  UITEST_REQUIRE_XVFB(x_);
  // Long enough that a file cannot end between a status line and the click
  // that answers it, even on a loaded machine.
  write("a.txt", 1000);
  write("b.txt", 1000);
  write("c.txt", 2);
  ASSERT_TRUE(startEditor());
  ASSERT_TRUE(chooseFiles("\"a.txt\" \"b.txt\" \"c.txt\""));
  ASSERT_TRUE(until(fileStatus("a.txt"), 30000));
  ASSERT_TRUE(until("現在 2 文目を翻訳中、残り 999 文です。", 30000));
  ASSERT_TRUE(xtest::ClickInWindow(kBatchTitle, places_.stopFile.x, places_.stopFile.y));
  ASSERT_TRUE(until(fileStatus("b.txt"), 30000)) << (seen_.empty() ? "" : seen_.back());
  ASSERT_TRUE(until("現在 2 文目を翻訳中、残り 999 文です。", 30000));
  ASSERT_TRUE(xtest::ClickInWindow(kBatchTitle, places_.stopAll.x, places_.stopAll.y));
  ASSERT_TRUE(until("連続ファイル翻訳は終了しました。", 30000)) << (seen_.empty() ? "" : seen_.back());
  EXPECT_EQ(indexOf(fileStatus("c.txt")), std::string::npos);
  for (const char* name : {"a.jdp", "b.jdp", "c.jdp"}) EXPECT_FALSE(plat::fileExists(in_ + "/" + name)) << name;
  exitEditor();
}

// A document read from a .jdp is written back over it through the writer
// that keeps the old file until the new one is whole; a file gone before its
// turn is skipped with its message and the batch goes on.
TEST_F(BatchOnX, AJdpIsRewrittenInPlaceAndAFileGoneBeforeItsTurnIsSkipped) {
  UITEST_REQUIRE_XVFB(x_);
  write("a.txt", 3);
  ASSERT_TRUE(startEditor());
  ASSERT_TRUE(chooseFiles("\"a.txt\""));
  ASSERT_TRUE(until("連続ファイル翻訳は終了しました。", 60000));
  const auto first = englishOf(in_ + "/a.jdp");
  ASSERT_EQ(first.size(), 3u);

  // Again from the document: the translations stay, the file is replaced.
  seen_.clear();
  write("b.txt", 30);
  write("c.txt", 2);
  ASSERT_TRUE(chooseFiles("\"a.jdp\" \"b.txt\" \"c.txt\""));
  ASSERT_TRUE(until(fileStatus("b.txt"), 60000));
  ASSERT_EQ(::unlink((in_ + "/c.txt").c_str()), 0);
  ASSERT_TRUE(untilAnswering("連続ファイル翻訳は終了しました。", 60000)) << (seen_.empty() ? "" : seen_.back());
  EXPECT_EQ(boxes_, 1);   // c.txt: not found
  EXPECT_EQ(englishOf(in_ + "/a.jdp"), first);
  EXPECT_EQ(englishOf(in_ + "/b.jdp").size(), 30u);
  EXPECT_FALSE(plat::fileExists(in_ + "/c.jdp"));
  EXPECT_FALSE(plat::fileExists(in_ + "/a.jdp.saving"));

  // A save that cannot be written leaves the old document.
  seen_.clear();
  boxes_ = 0;
  const auto before = plat::readFile(in_ + "/a.jdp");
  ASSERT_TRUE(plat::makeDirs(in_ + "/a.jdp.saving"));   // the writer's temporary name taken
  ASSERT_TRUE(chooseFiles("\"a.jdp\""));
  ASSERT_TRUE(untilAnswering("連続ファイル翻訳は終了しました。", 60000));
  EXPECT_GE(boxes_, 1);   // the save failed and said so
  EXPECT_EQ(plat::readFile(in_ + "/a.jdp"), before);
  exitEditor();
}

// An empty file, a file that is no text, a refused Lock and a server gone
// each end their file's run: the batch goes on to its end.
TEST_F(BatchOnX, EmptyFilesARefusedLockAndADeadServerEachEndTheirRun) {
  UITEST_REQUIRE_XVFB(x_);
  ASSERT_TRUE(plat::writeFileAtomic(in_ + "/a.txt", "", 0644));
  ASSERT_TRUE(plat::writeFileAtomic(in_ + "/b.txt", std::string("\x01\x02\xff\xfe\x00\x03", 6), 0644));
  write("c.txt", 2);
  ASSERT_TRUE(startEditor());
  ASSERT_TRUE(chooseFiles("\"a.txt\" \"b.txt\" \"c.txt\""));
  ASSERT_TRUE(untilAnswering("連続ファイル翻訳は終了しました。", 60000)) << (seen_.empty() ? "" : seen_.back());
  EXPECT_EQ(englishOf(in_ + "/c.jdp").size(), 2u);
  EXPECT_TRUE(plat::isRegularFile(in_ + "/a.jdp"));

  // The server locked by another client: each run is refused and ends.
  seen_.clear();
  boxes_ = 0;
  {
    editor::Quillsrv other;
    ASSERT_TRUE(other.IsConnected());
    ASSERT_EQ(other.Init(install_.c_str(), 60000), 0);
    ASSERT_GE(other.Lock(), 0);
    write("d.txt", 2);
    write("e.txt", 2);
    ASSERT_TRUE(chooseFiles("\"d.txt\" \"e.txt\""));
    ASSERT_TRUE(untilAnswering("連続ファイル翻訳は終了しました。", 60000)) << (seen_.empty() ? "" : seen_.back());
    EXPECT_EQ(boxes_, 2);
    other.UnLock();
  }
  ASSERT_NE(indexOf(fileStatus("e.txt")), std::string::npos);

  // The server gone in the middle of a file: that run and the next end.
  seen_.clear();
  write("f.txt", 60);
  write("g.txt", 2);
  ASSERT_TRUE(chooseFiles("\"f.txt\" \"g.txt\""));
  ASSERT_TRUE(until("現在 3 文目を翻訳中、残り 58 文です。", 60000));
  const pid_t server = serverPid();
  ASSERT_GT(server, 0);
  ASSERT_EQ(::kill(server, SIGKILL), 0);
  ASSERT_TRUE(untilAnswering("連続ファイル翻訳は終了しました。", 60000)) << (seen_.empty() ? "" : seen_.back());
  ASSERT_NE(indexOf(fileStatus("g.txt")), std::string::npos);
  exitEditor();
}

// ---- opening, inserting and writing files --------------------------------------

class FilesOnX : public BatchOnX {
 protected:
  // A file command's dialog: the purpose chosen in its combo (index, with the
  // keyboard in the opened list), then a name typed (none: the proposed one
  // stays) and OK.
  bool fileDialog(UINT command, const char* title, int purpose, const std::string& name) {
    const std::string t = plat::toUtf8(title);
    if (!PostMessage(main_, WM_COMMAND, command, 0)) return false;
    if (!xtest::WaitWindowNamed(t, 20000)) return false;
    usleep(300000);
    if (purpose > 0) {
      if (!xtest::ClickInWindow(t, places_.purposeCombo.x, places_.purposeCombo.y)) return false;
      usleep(200000);
      for (int i = 0; i < purpose; ++i) xtest::PressKey("Down");
      xtest::PressKey("Return");
      usleep(200000);
    }
    if (!xtest::ClickInWindow(t, places_.textFileName.x, places_.textFileName.y)) return false;
    if (!name.empty() && !xtest::TypeText(name)) return false;
    return xtest::PressKey("Return") && waitGone(t, 10000);
  }
  static bool waitFile(const std::string& path, int timeoutMs) {
    for (int i = 0; i < timeoutMs / 50; ++i) {
      if (plat::isRegularFile(path)) return true;
      usleep(50000);
    }
    return false;
  }
  static std::string pairsOf(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [s, t] : pairs) out += "--\n" + s + "\n" + t + "\n";
    return out;
  }
  // The document on view written as pairs to <in>/<base>.out, the dialog's
  // proposal; an existing file is replaced after the question.
  std::string documentPairs(const std::string& base) {
    const std::string out = in_ + "/" + base + ".out";
    const bool existed = plat::fileExists(out);
    if (existed) ::unlink(out.c_str());
    EXPECT_TRUE(fileDialog(32797, "ﾃｷｽﾄ出力", 0, ""));
    EXPECT_TRUE(waitFile(out, 10000)) << out;
    auto text = plat::readFile(out);
    return text ? *text : std::string();
  }
};

TEST_F(FilesOnX, OpenByEachKindInsertTextAndPairsAndWriteEachOutputKind) {
  UITEST_REQUIRE_XVFB(x_);
  ASSERT_TRUE(plat::writeFileAtomic(in_ + "/doc.txt", "犬が走る。\n猫が寝る。\n", 0644));
  const std::string pairs = pairsOf({{"犬が走る。", "A dog runs."}, {"猫が寝る。", "A cat sleeps."}});
  ASSERT_TRUE(plat::writeFileAtomic(in_ + "/pairs.out", pairs, 0644));
  ASSERT_TRUE(plat::writeFileAtomic(in_ + "/more.txt", "鳥が飛ぶ。\n", 0644));
  ASSERT_TRUE(startEditor());

  // A text by its extension.
  ASSERT_TRUE(fileDialog(57601, "開く", 0, in_ + "/doc.txt"));
  EXPECT_EQ(documentPairs("doc"), pairsOf({{"犬が走る。", ""}, {"猫が寝る。", ""}}));
  // Pairs by their extension, then the same file chosen as plain text.
  ASSERT_TRUE(fileDialog(57601, "開く", 0, in_ + "/pairs.out"));
  const std::string reread = documentPairs("pairs");
  EXPECT_EQ(reread, pairs);
  ASSERT_TRUE(plat::writeFileAtomic(in_ + "/pairs.out", pairs, 0644));
  ASSERT_TRUE(fileDialog(57601, "開く", 1, in_ + "/pairs.out"));   // ﾃｷｽﾄﾌｧｲﾙ
  const std::string asText = documentPairs("pairs");
  EXPECT_NE(asText.find("--\n--\n"), std::string::npos) << asText;   // the "--" lines are sentences now
  // A translation document.
  {
    textlib::WorkStoreSetFolder((folders_.root() + "/").c_str());
    textlib_test::TestHost host(92);
    host.withSettings = false;  // saved as a tool saves it: no settings blocks
    host.Add("犬が走る。", "A dog runs.", 0, 0, 1);
    host.Add("猫が寝る。", "A cat sleeps.", 0, 0, 2);
    ASSERT_EQ(textlib::SaveDocument(host, (in_ + "/pairs.jdp").c_str(), 0, 9999), 0);
  }
  ASSERT_TRUE(fileDialog(57601, "開く", 0, in_ + "/pairs.jdp"));
  EXPECT_EQ(documentPairs("pairs"), pairs);

  // Text inserted after the caret's sentence (the first), the caret on the
  // first sentence inserted; pairs inserted after that one.
  ASSERT_TRUE(fileDialog(32796, "ﾃｷｽﾄ挿入", 0, in_ + "/more.txt"));
  ASSERT_TRUE(plat::writeFileAtomic(in_ + "/more.out", pairsOf({{"雨が降る。", "It rains."}}), 0644));
  ASSERT_TRUE(fileDialog(32796, "ﾃｷｽﾄ挿入", 0, in_ + "/more.out"));
  EXPECT_EQ(documentPairs("pairs"), pairsOf({{"犬が走る。", "A dog runs."}, {"鳥が飛ぶ。", ""}, {"雨が降る。", "It rains."},
                                             {"猫が寝る。", "A cat sleeps."}}));

  // The translation side and the source side as text: their proposed names;
  // a sentence that starts a paragraph the work file knows comes after an
  // empty line.
  ASSERT_TRUE(fileDialog(32797, "ﾃｷｽﾄ出力", 1, ""));
  ASSERT_TRUE(waitFile(in_ + "/pairs_e.txt", 10000));
  EXPECT_EQ(*plat::readFile(in_ + "/pairs_e.txt"), "\n\nA dog runs.It rains.\n\nA cat sleeps.\n");
  ASSERT_TRUE(fileDialog(32797, "ﾃｷｽﾄ出力", 2, ""));
  ASSERT_TRUE(waitFile(in_ + "/pairs_j.txt", 10000));
  EXPECT_EQ(*plat::readFile(in_ + "/pairs_j.txt"), "\n\n犬が走る。鳥が飛ぶ。雨が降る。\n\n猫が寝る。\n");
  exitEditor();
}

TEST_F(FilesOnX, ATemplateOpensAndItsPlaceholdersAreClearedAfterTheQuestion) {
  UITEST_REQUIRE_XVFB(x_);
  // A template is a bilingual file; a sentence whose translation loses a
  // placeholder is locked, which the output cannot show: its English stays.
  ASSERT_TRUE(plat::writeFileAtomic(
      in_ + "/letter.tpl",
      pairsOf({{"<$社名=株式会社東京 >様へ。", "To <$name= Tokyo Inc.>."}, {"<$日付>に伺います。", "I visit on <$date>."}}), 0644));
  ASSERT_TRUE(startEditor());
  const std::string t = plat::toUtf8("ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙを開く");
  ASSERT_TRUE(PostMessage(main_, WM_COMMAND, 32934, 0));
  ASSERT_TRUE(xtest::WaitWindowNamed(t, 20000));
  usleep(300000);
  ASSERT_TRUE(xtest::ClickInWindow(t, places_.textFileName.x, places_.textFileName.y));
  ASSERT_TRUE(xtest::TypeText(in_ + "/letter.tpl"));
  ASSERT_TRUE(xtest::PressKey("Return"));
  ASSERT_TRUE(waitGone(t, 10000));
  EXPECT_EQ(documentPairs("letter"), *plat::readFile(in_ + "/letter.tpl"));
  ASSERT_TRUE(PostMessage(main_, WM_COMMAND, 32931, 0));
  ASSERT_TRUE(answerBox(10000));   // "タグを消すと、元には戻せません。よろしいですか？": yes
  EXPECT_EQ(documentPairs("letter"), pairsOf({{"株式会社東京様へ。", "To Tokyo Inc.."}, {"に伺います。", "I visit on ."}}));

  // In a translation document a locked sentence keeps its placeholders.
  {
    textlib::WorkStoreSetFolder((folders_.root() + "/").c_str());
    textlib_test::TestHost host(93);
    host.withSettings = false;  // saved as a tool saves it: no settings blocks
    host.Add("<$a=甲>です。", "It is <$a=A>.", 0, 1, 1);   // locked
    host.Add("<$b=乙>です。", "It is <$b=B>.", 0, 0, 2);
    ASSERT_EQ(textlib::SaveDocument(host, (in_ + "/locked.jdp").c_str(), 0, 9999), 0);
  }
  ASSERT_TRUE(fileDialog(57601, "開く", 0, in_ + "/locked.jdp"));
  ASSERT_TRUE(answerBox(10000));   // the changed letter is saved first
  ASSERT_TRUE(PostMessage(main_, WM_COMMAND, 32931, 0));
  ASSERT_TRUE(answerBox(10000));
  EXPECT_EQ(documentPairs("locked"), pairsOf({{"<$a=甲>です。", "It is <$a=A>."}, {"乙です。", "It is B."}}));
  exitEditor();
}

}  // namespace
