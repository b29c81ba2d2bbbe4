// Example search keys, registration checks and example insertion.
#include "dict_ui/exam_search.h"

#include <vector>

#include "dict_ui/word_lists.h"
#include "textlib/sjis.h"

namespace dict {
namespace {

// Prepares example searches, checks an example pair before registration and puts a chosen pair
// into the editor. Search and registration text has its half-width kana widened first, so the
// later tests see two-byte characters. The insertion step works through an editor interface and
// shows a refusal there, while its return value stays 0.
constexpr int kSentenceMax = 9999;
constexpr int kLockBit = 0x1;
constexpr int kSelectionAcross = 0x10;

bool HasLeadByte(const std::string& s) {
  for (unsigned char c : s)
    if (textlib::IsSjisLeadByte(c)) return true;
  return false;
}

}  // namespace

std::string WidenKana(const std::string& text, std::size_t limit) {
  std::size_t n = std::min<std::size_t>(text.size(), 0xFFFF);
  // One input byte can become a two-byte character, so the buffer holds twice the input plus a
  // terminator.
  std::vector<char> out(2 * n + 1, 0);
  std::uint16_t len = textlib::HalfToFullWidthKana(out.data(), text.c_str(), static_cast<std::uint16_t>(n));
  return CutOnCharBoundary(std::string(out.data(), len), limit);
}

int DecideExampleKeys(CDicLookup& lookup, const std::string& text, std::string* keys) {
  keys->clear();
  if (text.empty()) return -1;
  std::string wide = WidenKana(text);
  int n = CDicLookup::CountKeys(wide.c_str());
  if (n < 0) return -1;
  // Text that already holds keys is used as it stands. Other text goes to extraction, with mode 4
  // when it has no Japanese character and 2 otherwise.
  if (n > 0) {
    *keys = wide;
    return 0;
  }
  int mode = dicCountJapaneseChars(wide.c_str()) < 1 ? 4 : 2;
  return lookup.Examples().ExtractKeys(mode, *keys, wide.c_str(), '/');
}

std::string CheckExamRegist(ExamRegistInput& in) {
  if (in.japanese.empty() || in.english.empty()) return "和文もしくは英文が設定されていません。";
  std::string en = WidenKana(in.english, std::string::npos);
  if (en.size() > 1024) return "英文の半角カナ変換後のテキストサイズが大き過ぎます。";
  // Half-width kana are two-byte characters by now, so this one test catches them too.
  if (HasLeadByte(en)) return "英文に漢字等の２バイト文字か半角カナが含まれています。";
  std::string ja = WidenKana(in.japanese, std::string::npos);
  if (ja.size() > 1024) return "和文の半角カナ変換後のテキストサイズが大き過ぎます。";
  // The input changes only after the checks have passed; a refused pair keeps its typed text.
  in.english = en;
  in.japanese = ja;
  in.keys = WidenKana(in.keys, std::string::npos);
  return "";
}

int InsertExampleInto(ExampleTarget* t, const char* english, const char* japanese) {
  if (!t || !english || !*english) return -1;
  std::string ja = japanese ? japanese : "";
  t->ClearSelection();
  if (t->GetSelectionState() & kSelectionAcross) {
    t->Beep();
    return 0;
  }
  int s = t->GetCaretSentence();
  std::string source = t->GetText(s, 0), translation = t->GetText(s, 1);
  int target = s;
  if (translation.empty()) {
    t->SaveUndo(s, false);
    if (source.empty()) t->SetText(s, 0, ja);
    t->SetText(s, 1, english);
  } else if (t->GetSentenceCount() > kSentenceMax - 1) {
    // Reached from 9999 sentences on; with 9998 one more still fits.
    t->Warn("新規に文が挿入できません。");
    t->Redraw(1);
    return 0;
  } else {
    target = t->InsertSentence(s, ja, english);
    if (target < 0) {
      t->Redraw(1);
      return 0;
    }
    t->SaveUndo(target, true);
  }
  t->MoveCaret(target, 0, 1);
  t->SetSentenceStatus(target, t->GetSentenceStatus(target) | kLockBit);
  t->Redraw(1);
  return 0;
}

}  // namespace dict
