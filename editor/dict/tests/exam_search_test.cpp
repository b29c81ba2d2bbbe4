// Example search keys, registration checks and inserting an example pair
// into a document model with one level of undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dict_ui/exam_search.h"

namespace {

// The server's segmentation: records what it was asked, answers with fixed keys.
struct Segmenter : dict::CDicServices {
  std::vector<std::string> asked;
  int GetSegKeys(int, const char* text, std::int32_t* count, std::int32_t* length, char* buffer) override {
    asked.emplace_back(text);
    static const char keys[] = "ガッコウ\0";
    std::memcpy(buffer, keys, sizeof keys);
    *count = 1;
    *length = sizeof keys;
    return 0;
  }
  void MessageBoxInfo(const std::string&) override {}
};

TEST(ExampleKeys, WidenedExtractedOrTakenAsTyped) {
  Segmenter seg;
  dict::CDicLookup lookup(&seg);
  std::string keys;
  // Half-width katakana: the server is asked for the keys of the full-width form.
  EXPECT_GE(dict::DecideExampleKeys(lookup, "ｶﾞｯｺｳ", &keys), 0);
  ASSERT_EQ(seg.asked.size(), 1u);
  EXPECT_EQ(seg.asked[0], "ガッコウ");
  EXPECT_EQ(keys, "/ガッコウ/");
  // A typed key list is searched as it is, without extraction.
  EXPECT_EQ(dict::DecideExampleKeys(lookup, "/学校/先生/", &keys), 0);
  EXPECT_EQ(keys, "/学校/先生/");
  EXPECT_EQ(seg.asked.size(), 1u);
  // Delimiters only, or nothing: nothing is searched.
  EXPECT_EQ(dict::DecideExampleKeys(lookup, "///", &keys), -1);
  EXPECT_EQ(dict::DecideExampleKeys(lookup, "", &keys), -1);
  // English goes through the word forms (not open here: -2000), not the server.
  EXPECT_EQ(dict::DecideExampleKeys(lookup, "school", &keys), -2000);
  EXPECT_EQ(seg.asked.size(), 1u);
}

TEST(ExampleRegistration, ChecksAndWidening) {
  struct Case {
    const char* japanese;
    std::string english;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"学校へ行く。", "I go to school.", ""},
      {"", "I go.", "和文もしくは英文が設定されていません。"},
      {"行く。", "", "和文もしくは英文が設定されていません。"},
      {"行く。", "I go to ｱ.", "英文に漢字等の２バイト文字か半角カナが含まれています。"},
      {"行く。", "I go to 学校.", "英文に漢字等の２バイト文字か半角カナが含まれています。"},
      {"行く。", std::string(1025, 'a'), "英文の半角カナ変換後のテキストサイズが大き過ぎます。"},
  };
  for (const Case& c : cases) {
    dict::ExamRegistInput in{c.japanese, c.english, "", ""};
    EXPECT_EQ(dict::CheckExamRegist(in), c.message) << c.japanese << " / " << c.english.substr(0, 20);
  }
  // 600 half-width katakana widen to 1,200 bytes: refused.
  std::string kana;
  for (int i = 0; i < 600; ++i) kana += "ｱ";
  dict::ExamRegistInput in{kana, "a", "", ""};
  EXPECT_EQ(dict::CheckExamRegist(in), "和文の半角カナ変換後のテキストサイズが大き過ぎます。");
  dict::ExamRegistInput ok{"ｶﾞｯｺｳ", "school", "note", "/ｶﾞｯｺｳ/"};
  EXPECT_EQ(dict::CheckExamRegist(ok), "");
  EXPECT_EQ(ok.japanese, "ガッコウ");
  EXPECT_EQ(ok.keys, "/ガッコウ/");
  EXPECT_EQ(ok.note, "note");
}

// A document of sentence pairs with one level of undo, as the control keeps it.
struct Document : dict::ExampleTarget {
  struct Pair {
    std::string source, translation;
    int status = 0;
  };
  std::vector<Pair> pairs{{"", "", 0}};
  int caret = 0, caretSide = 0, selectionState = 0, redraws = 0, beeps = 0;
  std::vector<std::string> warnings;
  struct UndoStep {
    bool valid = false, inserted = false;
    int sentence = 0;
    Pair before;
  } undo;

  void ClearSelection() override {}
  int GetSelectionState() override { return selectionState; }
  int GetCaretSentence() override { return caret; }
  std::string GetText(int s, int side) override { return side ? pairs[s].translation : pairs[s].source; }
  void SetText(int s, int side, const std::string& t) override { (side ? pairs[s].translation : pairs[s].source) = t; }
  void MoveCaret(int s, int, int side) override {
    caret = s;
    caretSide = side;
  }
  int GetSentenceStatus(int s) override { return pairs[s].status; }
  void SetSentenceStatus(int s, int st) override { pairs[s].status = st; }
  int GetSentenceCount() override { return static_cast<int>(pairs.size()); }
  int InsertSentence(int after, const std::string& src, const std::string& tr) override {
    pairs.insert(pairs.begin() + after + 1, Pair{src, tr, 0});
    return after + 1;
  }
  void SaveUndo(int s, bool inserted) override { undo = UndoStep{true, inserted, s, inserted ? Pair{} : pairs[s]}; }
  void Redraw(int) override { ++redraws; }
  void Warn(const char* t) override { warnings.emplace_back(t); }
  void Beep() override { ++beeps; }
  void Undo() {
    if (!undo.valid) return;
    if (undo.inserted) pairs.erase(pairs.begin() + undo.sentence);
    else pairs[undo.sentence] = undo.before;
    caret = std::min(caret, static_cast<int>(pairs.size()) - 1);
    undo.valid = false;
  }
};

TEST(InsertExample, FillsAnEmptyTranslationOrAddsALockedPairAndUndoTakesItBack) {
  Document doc;
  EXPECT_EQ(dict::InsertExampleInto(&doc, "", "日本語"), -1);
  EXPECT_EQ(dict::InsertExampleInto(nullptr, "eat", "食べる"), -1);
  // An empty sentence takes both sides.
  ASSERT_EQ(dict::InsertExampleInto(&doc, "I eat.", "食べる。"), 0);
  ASSERT_EQ(doc.pairs.size(), 1u);
  EXPECT_EQ(doc.pairs[0].source, "食べる。");
  EXPECT_EQ(doc.pairs[0].translation, "I eat.");
  EXPECT_EQ(doc.pairs[0].status & 1, 1);
  EXPECT_EQ(doc.caretSide, 1);
  // A translated caret sentence: a new locked pair after it.
  ASSERT_EQ(dict::InsertExampleInto(&doc, "I drink.", "飲む。"), 0);
  ASSERT_EQ(doc.pairs.size(), 2u);
  EXPECT_EQ(doc.pairs[1].source, "飲む。");
  EXPECT_EQ(doc.pairs[1].status & 1, 1);
  EXPECT_EQ(doc.caret, 1);
  // The insertion is the undo step.
  doc.Undo();
  ASSERT_EQ(doc.pairs.size(), 1u);
  EXPECT_EQ(doc.pairs[0].translation, "I eat.");
  // A source without translation keeps its source.
  doc.pairs[0] = {"私の文。", "", 0};
  dict::InsertExampleInto(&doc, "An example.", "例。");
  EXPECT_EQ(doc.pairs[0].source, "私の文。");
  EXPECT_EQ(doc.pairs[0].translation, "An example.");
  doc.Undo();
  EXPECT_EQ(doc.pairs[0].translation, "");
  EXPECT_EQ(doc.pairs[0].status, 0);
}

TEST(InsertExample, RefusedAtTheSentenceLimitOrWithASelectionAcrossSentences) {
  Document doc;
  doc.pairs.assign(9999, Document::Pair{"文。", "A sentence.", 0});
  dict::InsertExampleInto(&doc, "I eat.", "食べる。");
  EXPECT_EQ(doc.pairs.size(), 9999u);
  ASSERT_EQ(doc.warnings.size(), 1u);
  EXPECT_EQ(doc.warnings[0], "新規に文が挿入できません。");
  doc.pairs.resize(3);
  doc.selectionState = 0x11;
  dict::InsertExampleInto(&doc, "I eat.", "食べる。");
  EXPECT_EQ(doc.beeps, 1);
  EXPECT_EQ(doc.pairs.size(), 3u);
}

}  // namespace
