// Every open reference dictionary of both directions, found in one folder:
// "eiwa" (English-Japanese, data ".ewd") and "waei" (Japanese-English,
// ".wed") as dictionary 0, up to 15 further files of the same extension after
// it in name order. Look-ups in one dictionary or all of a direction are laid
// out as display lines: a heading per dictionary, the headword line, then
// each field behind its prefix.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "dict/lines.h"
#include "dict/refdic.h"

namespace dict {

constexpr int kRefDicSlots = 16;
enum RefDirection { kRefEJ = 0, kRefJE = 1 };

// The data files of `ext` (case-blind) in folder, without extension: `base`
// first, the others in name order, at most `max`; empty when base is missing.
std::vector<std::string> refListFiles(const std::string& folder, const char* ext, const char* base, int max);

class CRefDicSet {
 public:
  explicit CRefDicSet(CDicLineList* lines) : lines_(lines) {}
  ~CRefDicSet() { CloseAll(); }
  CRefDicSet(const CRefDicSet&) = delete;
  CRefDicSet& operator=(const CRefDicSet&) = delete;

  // 0; -21 no English-Japanese, -11 no Japanese-English dictionary, -31 neither.
  int OpenAll(const std::string& folder);
  void CloseAll();
  void ShowInfo();
  int LookUpEJ(int h, const char* headword, int mode) { return LookUp(kRefEJ, h, headword, mode); }
  int LookUpJE(int h, const char* headword, int mode) { return LookUp(kRefJE, h, headword, mode); }
  int ShowHeadwordEJ(int h, const char* headword, int mode) { return ShowHeadword(kRefEJ, h, headword, mode); }
  int ShowHeadwordJE(int h, const char* headword, int mode) { return ShowHeadword(kRefJE, h, headword, mode); }
  int ShowEntryEJ(int h, int mode) { return ShowEntry(kRefEJ, h, mode); }
  int ShowEntryJE(int h, int mode) { return ShowEntry(kRefJE, h, mode); }
  int PrevWord(int dir) { return Step(dir, false); }
  int NextWord(int dir) { return Step(dir, true); }
  static int StartsWithKanji(const char* text);

  int Count(int dir) const { return count_[dir]; }
  CRefDic* Dictionary(int dir, int i) const;
  int Position() const { return position_; }
  const std::string& CurrentWord() const { return currentWord_; }
  std::size_t MemoryBytes() const;

 private:
  int LookUp(int dir, int h, const char* headword, int mode);
  int ShowHeadword(int dir, int h, const char* headword, int mode);
  int ShowEntry(int dir, int h, int mode);
  int Step(int dir, bool forward);
  void AddFormatted(int kind, const std::string& text);

  CDicLineList* lines_;
  std::unique_ptr<CRefDic> dics_[2][kRefDicSlots];
  int count_[2] = {0, 0};
  int position_ = -1;
  std::string currentWord_;
};

}  // namespace dict
