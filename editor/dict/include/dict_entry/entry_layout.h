// CDicEntryLayout: one user-dictionary entry fetched from the server and
// laid out as numbered lines, in the source form (the entry text lines the
// edit dialog shows and the entry model reads back) or the display form
// (readable lines with Japanese labels, joined into the reference text).
//
// Every append is bounded: a line holds at most 1,023 bytes and the
// reference text at most the caller's buffer, both cut on a character
// boundary.
#pragma once
#include <string>
#include <vector>

#include "common/dic_entry.h"

class DictServer;

struct DicDisplayLine {
  enum Kind { End = 0, Title = 1, Group = 2, Pattern = 3, Equivalent = 4 };
  int kind = End;
  int index = 0;
  short group = 0;
  short pattern = 0;     // SyntaxPattern slot
  short equivalent = 0;  // EquivalentRec slot
  int groupLine = -1;
  int patternLine = -1;
  std::string text;
  // [i][n]: the i-th code recorded for case number n while labels were
  // appended (read by the of-to rewrite).
  short firstCase[10][4] = {};
};

class CDicEntryLayout {
 public:
  static constexpr int kFormSource = 1;
  static constexpr int kFormDisplay = 2;
  static constexpr int kReferAll = 0x10;   // ReferDict; any other high nibble: GetDict
  static constexpr std::size_t kLineBytes = 1023;

  void SetServer(DictServer* server) { server_ = server; }

  // Line count (index of the last line), 0 when the headword is not
  // registered, or a negative EngineErrorCode (a damaged image from the
  // server: kErrBadArgument, the entry buffer keeping its entry).
  int Build(const char* headword, int request);
  const char* GetLineText(int i) const;  // NULL past the line count
  const DicDisplayLine* GetLine(int i) const;
  int LineCount() const { return lineCount_; }
  // The reference text of the last build into buffer (size bytes with the
  // terminator).
  void FormatReference(char* buffer, std::size_t size) const;

 private:
  void open(int kind);
  void append(const std::string& s);
  void insertAt(std::size_t position, const std::string& s);
  std::string name(int id) const;  // a value's code, "" for none
  const char* str(int id) const;

  int appendCodeLabels(const common::DicList& list, const char* first, const char* later, const char* last,
                       int table);
  std::string posPart(int reading, int variant, int pos, int type);
  void groupLine(int g);
  void attrSource(int pos, const common::DicList& features, int w1, int w2, int personTense, int sex, int nounType);
  void attrDisplay(int pos, const common::DicList& features, int w1, int w2, int personTense);
  void patternLine(int p, const std::string& groupPos);
  void caseSlot(const common::DicCaseSlot& s, const std::string& groupPos);
  int equivalent(int t);
  int item(const common::DicEnglishWord& w, int previous);
  int itemPrefix(const common::DicEnglishWord& w);
  void itemSuffix(const common::DicEnglishWord& w, int previous);
  int passive(const common::DicEnglishWord& w);
  bool hasGeneration(const common::DicEnglishWord& w, const char* code) const;

  DictServer* server_ = nullptr;
  std::vector<DicDisplayLine> lines_;
  int current_ = 0;
  int lineCount_ = 0;
  const DicEntry* entry_ = nullptr;
  int form_ = kFormSource;
  bool negation_ = false, firstCaseDropped_ = false, adjective_ = false, be_ = true;
  std::size_t saved_ = 0;
  int caseNumber_ = 0;  // the last non-zero case number laid out in this build
  int patternLine_ = -1;
  std::string headword_;
};

extern CDicEntryLayout theEntryLayout;

// Label look-ups over the constant tables: the row index with its label in
// *label, or -1 when no row has the code (or code is NULL).
int LookupCodeLabel(const char* code, std::string* label);
int LookupSemClassLabel(const char* code, std::string* label);
int LookupSemFeatureLabel(const char* code, std::string* label);
int LookupDegreeLabel(const char* code, std::string* label);
int LookupSemFeatureCode(const char* label, std::string* code);
// The gloss of a particle by the role's first letter: 'A' "(形容詞)", 'S' and
// 'V' from their tables ("…こと" for a particle they lack); -1 for another
// role, else 0 with the gloss in *out.
int GlossParticle(std::string* out, char role, const char* particle);
// A headword as the source form writes it: quoted when the entry model's
// reader would not take it bare.
std::string QuoteHeadword(const char* headword);
