// The dictionary page's list operations on a list of the test's, with a kind
// query that answers from a table: where each entry goes, which line is
// selected after, the boxes shown and the buttons' states.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "editor_app/dic_page.h"
#include "message_double.h"
#include "platform/fs.h"
#include "test_env.h"

namespace {

using namespace editor;
using List = std::vector<CDicItem>;
using Texts = std::vector<std::string>;

// The empty last line. Each list here ends with it: opening on it appends just before it, and
// close, up and write leave it alone.
const CDicItem kEnd{"", kDicEnd};
// The first field is the shown name here, not a path, and Lines() gives it without a suffix.
const CDicItem kBasic{"基本語辞書", kDicBasic};

// The kinds the fake server gives, by path as asked; anything else is missing.
std::map<std::string, int> g_kinds;
// The lookup is exact in case and extension, so the keys carry the extension the editor adds
// before asking: opening "/d/new" asks for "/d/new.JDC". A path that isn't in the table counts as
// missing, which leads Open to ask about creating it.
int fakeKind(const std::string& path) {
  auto it = g_kinds.find(path);
  return it == g_kinds.end() ? kDicMissing : it->second;
}

enum Op { kOpen, kClose, kUp, kUpUp, kDown, kDownDown, kWrite };

// One operation on one list. selAfter is compared with the operation's return value, the line to
// select next; -1 stands for no selection, before as well as after. answer is 0 in rows that
// expect no question.
struct Row {
  const char* what;
  List before;
  Op op;
  int sel;
  std::string file;   // for Open
  int answer;         // to the question
  List after;
  int selAfter;
  Texts boxes;
};

int run(DicListEditor& e, const Row& r) {
  switch (r.op) {
    case kOpen: return e.Open(r.file, r.sel);
    case kClose: return e.Close(r.sel);
    case kUp: return e.Up(r.sel);
    case kUpUp: return e.UpUp(r.sel);
    case kDown: return e.Down(r.sel);
    case kDownDown: return e.DownDown(r.sel);
    case kWrite: return e.WriteDic(r.sel);
  }
  // No row expects -2, as -1 already means nothing selected, so an operation without a case here
  // fails its row.
  return -2;
}

const CDicItem W{"/d/w", kDicWrite}, U{"/d/u", kDicUser}, U2{"/d/u2", kDicUser}, T{"/d/t", kDicTechnical},
    O{"/d/old", kDicOldUser};

TEST(DicListEditor, OperationsAsATable) {
  // The table is shared by the tests in this file, so a test that depends on certain kinds assigns
  // the whole map first. kDicEnd as an answer stands for a file that is no dictionary.
  g_kinds = {{"/d/new.JDC", kDicWrite}, {"/d/tech.jdc", kDicTechnical}, {"/d/sys.JDC", kDicBasic},
             {"/d/junk.JDC", kDicEnd},  {"/d/W.JDC", kDicWrite}};
  const Row rows[] = {
      {"open at the selected line; a user dictionary becomes the write one", {W, kBasic, kEnd}, kOpen, 1, "/d/new", 0,
       {{"/d/w", kDicUser}, {"/d/new", kDicWrite}, kBasic, kEnd}, 1, {}},
      {"open with nothing selected goes first", {kBasic, kEnd}, kOpen, -1, "/d/tech.jdc", 0,
       {{"/d/tech", kDicTechnical}, kBasic, kEnd}, 0, {}},
      {"open on the empty last line appends", {W, kBasic, kEnd}, kOpen, 2, "/d/tech.jdc", 0,
       {W, kBasic, {"/d/tech", kDicTechnical}, kEnd}, 2, {}},
      {"a listed name in another case is refused and selected", {kBasic, W, kEnd}, kOpen, 0, "/d/W", 0,
       {kBasic, W, kEnd}, 1, {"既に設定済みの辞書です。"}},
      {"the basic dictionary cannot be opened", {W, kEnd}, kOpen, 0, "/d/sys", 0, {W, kEnd}, 0,
       {"基本語辞書です。\n設定できません。"}},
      {"not a dictionary", {W, kEnd}, kOpen, 0, "/d/junk", 0, {W, kEnd}, 0, {"有効な辞書ではありません"}},
      {"a missing file, declined", {W, kEnd}, kOpen, 0, "/d/none", editor::IDNO, {W, kEnd}, 0,
       {"新規にユーザ辞書を作成しますか？(拡張子は.JDCになります)"}},
      {"a missing file, accepted: the new write dictionary", {W, kBasic, kEnd}, kOpen, 0, "/d/none", editor::IDYES,
       {{"/d/none", kDicWrite}, {"/d/w", kDicUser}, kBasic, kEnd}, 0,
       {"新規にユーザ辞書を作成しますか？(拡張子は.JDCになります)"}},
      {"closing the write dictionary promotes the first user one", {T, W, U, U2, kBasic, kEnd}, kClose, 1, "", 0,
       {T, {"/d/u", kDicWrite}, U2, kBasic, kEnd}, 1, {}},
      {"closing the last write dictionary leaves none", {W, T, kBasic, kEnd}, kClose, 0, "", 0, {T, kBasic, kEnd}, 0,
       {}},
      {"closing the basic dictionary does nothing", {W, kBasic, kEnd}, kClose, 1, "", 0, {W, kBasic, kEnd}, 1, {}},
      {"closing the empty line does nothing", {W, kBasic, kEnd}, kClose, 2, "", 0, {W, kBasic, kEnd}, 2, {}},
      {"closing with nothing selected does nothing", {W, kEnd}, kClose, -1, "", 0, {W, kEnd}, -1, {}},
      {"up", {W, U, kBasic, kEnd}, kUp, 2, "", 0, {W, kBasic, U, kEnd}, 1, {}},
      {"up on the first line", {W, U, kEnd}, kUp, 0, "", 0, {W, U, kEnd}, 0, {}},
      {"up on the empty line", {W, U, kEnd}, kUp, 2, "", 0, {W, U, kEnd}, 2, {}},
      {"to the top", {W, U, kBasic, kEnd}, kUpUp, 2, "", 0, {kBasic, W, U, kEnd}, 0, {}},
      {"down", {W, U, kBasic, kEnd}, kDown, 0, "", 0, {U, W, kBasic, kEnd}, 1, {}},
      {"down on the last dictionary", {W, U, kBasic, kEnd}, kDown, 2, "", 0, {W, U, kBasic, kEnd}, 2, {}},
      {"to the bottom", {W, U, kBasic, kEnd}, kDownDown, 0, "", 0, {U, kBasic, W, kEnd}, 2, {}},
      {"write dictionary", {W, U, kBasic, kEnd}, kWrite, 1, "", 0, {{"/d/w", kDicUser}, {"/d/u", kDicWrite}, kBasic, kEnd},
       1, {}},
      {"write dictionary on the empty line", {W, U, kEnd}, kWrite, 2, "", 0, {W, U, kEnd}, 2, {}},
  };
  for (const Row& r : rows) {
    // A new presenter for each row, so boxes from an earlier row can't count in this one.
    editortest::RecordingPresenter boxes;
    boxes.answer = r.answer;
    // The editor changes the list it is given in place, so each row works on a copy and the result
    // is read back from it.
    List list = r.before;
    DicListEditor e(list, fakeKind);
    EXPECT_EQ(run(e, r), r.selAfter) << r.what;
    EXPECT_EQ(list, r.after) << r.what;
    EXPECT_EQ(boxes.texts(), r.boxes) << r.what;
  }
}

TEST(DicListEditor, LinesCarryTheKindsSuffixAndAnEmptyLast) {
  List list{W, U, T, O, kBasic, kEnd};
  DicListEditor e(list, fakeKind);
  EXPECT_EQ(e.Lines(), (Texts{"/d/w : ユーザ辞書(書込み)", "/d/u : ユーザ辞書", "/d/t : 専門語辞書", "/d/old : 旧ユーザ辞書",
                              "基本語辞書", ""}));
  // The dot in the folder name "/a.b" is no extension; only the part after the last slash counts.
  // An extension already there is kept in its own letter case.
  EXPECT_EQ(DicListEditor::AddDefaultExtension("/a.b/x"), "/a.b/x.JDC");
  EXPECT_EQ(DicListEditor::AddDefaultExtension("/a/x.jdc"), "/a/x.jdc");
  EXPECT_EQ(DicListEditor::RemoveExtension("/a.b/x.jdc"), "/a.b/x");
  EXPECT_EQ(DicListEditor::RemoveExtension("/a.b/x"), "/a.b/x");
}

TEST(DicListEditor, ButtonsFollowTheSelectedKindAndTheElevenLimit) {
  List list{W, U, T, O, kBasic, kEnd};
  DicListEditor e(list, fakeKind);
  // The button states are open, close, write. Write is on only for a plain user dictionary, and
  // close is off for the basic dictionary and the empty last line.
  struct { int sel; DicButtons want; } cases[] = {
      {0, {true, true, false}}, {1, {true, true, true}}, {2, {true, true, false}},
      {3, {true, true, false}}, {4, {true, false, false}}, {5, {true, false, false}},
  };
  for (const auto& c : cases) {
    // Cleared first, so the states come from this selection and not from the one before.
    e.buttons = DicButtons{};
    e.SelectionChanged(c.sel);
    EXPECT_EQ(e.buttons, c.want) << c.sel;
  }
  // Ten dictionaries: the eleventh opens and Open turns off.
  editortest::RecordingPresenter boxes;
  boxes.answer = editor::IDYES;
  List full;
  // Nine user dictionaries and the basic one make ten, and the empty last line makes eleven
  // entries, with the last at index 10.
  for (int i = 0; i < 9; ++i) full.push_back({"/d/u" + std::to_string(i), kDicUser});
  full.push_back(kBasic);
  full.push_back(kEnd);
  DicListEditor f(full, fakeKind);
  f.SelectionChanged(0);
  EXPECT_TRUE(f.buttons.open);
  EXPECT_EQ(f.Open("/d/eleventh", 10), 10);
  EXPECT_EQ(f.Size(), 12);
  EXPECT_FALSE(f.buttons.open);
  EXPECT_TRUE(f.buttons.close);
  // Selecting another line must not turn Open back on while the list is full; only a close that
  // brings it down to ten does.
  f.SelectionChanged(3);
  EXPECT_FALSE(f.buttons.open);
  f.Close(3);
  EXPECT_TRUE(f.buttons.open);
}

TEST(DicListEditor, ResetPutsTheProfileDefaultsBeforeTheUserDictionary) {
  g_kinds = {{"/p/tech.JDC", kDicTechnical}, {"/p/user.JDC", kDicWrite}, {"/p/old.JDC", kDicOldUser},
             {"/p/u2.jdc", kDicWrite}};
  // Neither "/x/a" nor "/x/b" survives the reset; only the basic dictionary and the empty line
  // stay, behind the defaults.
  List list{{"/x/a", kDicUser}, kBasic, {"/x/b", kDicWrite}, kEnd};
  DicListEditor e(list, fakeKind);
  // DIC0 a technical-term dictionary, DIC1 a user one, DIC2 an old-format
  // one, DIC3 the same as DIC1 in other letters.
  EXPECT_EQ(e.ResetDefaults("/inst/", {"/p/tech", "/p/user", "/p/old", "/P/USER"}), 0);
  // "/p/old" is left out for its kind and "/P/USER" as a repeat of "/p/user" in other letters.
  // "/p/user" is already the write dictionary, so the installation's own one goes in as a plain
  // user dictionary.
  EXPECT_EQ(list, (List{{"/p/tech", kDicTechnical}, {"/p/user", kDicWrite}, {"/inst/dic/user", kDicUser}, kBasic, kEnd}));
  EXPECT_TRUE(e.buttons.open);
  EXPECT_TRUE(e.buttons.close);
  EXPECT_FALSE(e.buttons.write);   // line 0 is a technical-term dictionary
  // No defaults: the installation's user dictionary is the write one; a
  // missing default counts as a new write dictionary, the lowest one wins.
  List two{kBasic, kEnd};
  DicListEditor f(two, fakeKind);
  f.ResetDefaults("/inst/", {"", "", "", ""});
  EXPECT_EQ(two, (List{{"/inst/dic/user", kDicWrite}, kBasic, kEnd}));
  // This runs on the list the reset before it left, and "/inst/dic/user" is still there only once.
  // "/p/gone" comes first and takes the write role, so "/p/u2.jdc" becomes a user dictionary
  // although the query calls it a write one.
  f.ResetDefaults("/inst/", {"", "/p/gone", "/p/u2.jdc", ""});
  EXPECT_EQ(two, (List{{"/p/gone", kDicWrite}, {"/p/u2.jdc", kDicUser}, {"/inst/dic/user", kDicUser}, kBasic, kEnd}));
}

TEST(DicListEditor, ANameWithoutExtensionFindsItsFileInAnyLetterCase) {
  testenv::PrivateFolders folders;
  const std::string dir = folders.root() + "/dic";
  ASSERT_TRUE(plat::makeDirs(dir));
  ASSERT_TRUE(plat::writeFileAtomic(dir + "/Mine.jdc", "x"));
  editortest::RecordingPresenter boxes;
  boxes.answer = editor::IDNO;   // a question to create it would be refused
  std::vector<std::string> asked;
  List list{kBasic, kEnd};
  // This query looks at the real folder and records each path it is asked for, so the test sees
  // which spelling the editor passes on.
  DicListEditor e(list, [&](const std::string& p) {
    asked.push_back(p);
    return plat::fileExists(p) ? kDicWrite : kDicMissing;
  });
  EXPECT_EQ(e.Open(dir + "/mine", 0), 0);
  // Asked once, with the name as it is on disk: "mine" was matched to "Mine.jdc" before the query,
  // not tried first as "mine.JDC".
  EXPECT_EQ(asked, Texts{dir + "/Mine.jdc"});
  EXPECT_TRUE(boxes.texts().empty()) << boxes.texts().front();
  EXPECT_EQ(list, (List{{dir + "/Mine", kDicWrite}, kBasic, kEnd}));
  // The same file under its other name is the listed one.
  EXPECT_EQ(e.Open(dir + "/MINE.JDC", 1), 0);
  EXPECT_EQ(boxes.texts(), Texts{"既に設定済みの辞書です。"});
}

}  // namespace
