// CDicEntryBuf: the one DicEntry the editor works on, with a cursor on its
// current sense group, syntax pattern and equivalent. The registration and
// edit dialogs fill it and store it through SetDict; the entry display loads
// the server's image of a headword into it.
//
// When the entry cannot be allocated, every operation fails (0, or
// kErrNoMemory from LoadBlock) and the next use tries to allocate it again.
#pragma once
#include <cstdint>
#include <string>

#include "common/dic_entry.h"

// Where the buffer shows its messages: an information box in the editor.
// Without a sink messages are dropped.
using DicMessageSink = void (*)(const char* text);
void SetDicMessageSink(DicMessageSink sink);
void ShowDicMessage(const char* text);

class CDicEntryBuf {
 public:
  CDicEntryBuf();
  ~CDicEntryBuf();
  CDicEntryBuf(const CDicEntryBuf&) = delete;
  CDicEntryBuf& operator=(const CDicEntryBuf&) = delete;

  void ResetToPlaceholder();  // cursors -1, entry cleared, headword "見出し語"
  void Clear();               // entry cleared; the cursors stay
  DicEntry* GetEntry();       // NULL when it cannot be allocated

  // Replaces the entry by an image of `size` bytes after checking it: 0,
  // kErrBufferTooSmall or kErrBadArgument (the entry is kept then).
  int LoadBlock(const uint8_t* image, int size);
  // Writes the entry's image when image is given (bytes 0-3 left as they
  // are); always kDicEntryImageSize.
  int StoreBlock(uint8_t* image);

  int HasPatterns();
  const char* GetHeadword();  // "" when there is none
  // Gives the entry this headword (a word not registered yet comes back
  // from the server as an entry without one).
  void SetHeadword(const char* headword);
  int SelectGroupByPos(int pos);
  int AddGroup(int pos);
  void SetGroupConj(int conj);
  int GetPatternCount();
  void SetPatternCursor(int position) { pattern_ = position; }
  int AddPattern(std::string& text);
  int DeletePattern();
  void SetEquivCursor(int position) { equiv_ = position; }
  int AddEquivalent(std::string& text);

  int GroupCursor() const { return group_; }
  int PatternCursor() const { return pattern_; }
  int EquivCursor() const { return equiv_; }

  // What the registration dictionary's records cannot keep of the entry
  // ("UNIT" strings, restriction words, '^' marks): the warning to show
  // before SetDict, or "" when the entry holds none of them.
  std::string StoreWarning();

 private:
  bool ready();
  int currentPos() const;

  DicEntry* entry_ = nullptr;
  int group_ = -1, pattern_ = -1, equiv_ = -1;
};

extern CDicEntryBuf theEntryBuf;
