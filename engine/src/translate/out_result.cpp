// Building the result block: the segments of the analysis in pre-order, then
// the words of the English tree in output order with their strings in the
// block's own pool.
#include <cstdlib>
#include <cstring>

#include "engine/gen.h"
#include "engine/mem.h"
#include "engine/out.h"
#include "engine/prs.h"

namespace {

// Turns an analysis and an English tree into one result block. outBuildResult makes the new block
// current in gOut, lays down the segments, then runs the walker, which hands words to outEmitWord;
// that stores the text in the pool and ties the word to a segment. Segments must come first,
// because outLinkWord searches them for each word. Finished blocks join a live list, through which
// outDetachAll cuts their node pointers when working memory goes.
PrsNode* noAnalysis(int) { return nullptr; }
void* defaultAllocate(int count, int size) { return memWorkCalloc(count, size); }

struct OutState {
  TrnResult* block;     // the block being built
  int freePosition;     // next free byte of its pool
  int room;
  int commaOpen;        // 0 closed: a comma now would be dropped
  TrnWord* pendingComma;
  OutWalker walker;
  OutAnalysisGetter analysisGetter;
  OutBlockAllocator allocate;
  TrnResult* live;      // blocks whose pointers reach working memory
};

void walkInOrder(GenNode* node);
OutState gOut = {nullptr, 0, 0, 0, nullptr, walkInOrder, noAnalysis, defaultAllocate, nullptr};

// A node comes before its children, and kinds below 65 print nothing but are still descended. The
// child list has a header node, so children start at head->next and end at null or a negative
// kind.
void walkInOrder(GenNode* node) {
  if (!node) return;
  if (node->kind >= 65) outEmitWord(node->text, node);
  if (!node->head) return;
  for (GenNode* c = node->head->next; c && c->kind >= 0; c = c->next) walkInOrder(c);
}

void appendSegment(PrsNode* node, int start, int length, int functionIndex) {
  TrnResult* b = gOut.block;
  if (b->segmentCount >= kTrnSegmentMax) {
    ++b->segmentsDropped;
    return;
  }
  TrnSegment& s = b->segmentArray[b->segmentCount++];
  s.sourceStart = static_cast<short>(start);
  s.sourceLength = static_cast<short>(length);
  s.analysisNode = node;
  // With index -1 the stretch has no function word: particleCode keeps the block's initial zero,
  // which outLinkWord matches to words whose sourceCode is 0.
  if (functionIndex >= 0) {
    s.particleCode = static_cast<short>(node->phrase.funcCodes[functionIndex]);
    s.functionWord = node->phrase.funcWords[functionIndex];
  }
}

bool isComma(const char* t) { return t && t[0] == ',' && t[1] == 0; }

void liveUnlink(TrnResult* b) {
  // A detached block has no livePrev either, so the head moves only if it is this block; otherwise
  // freeing a detached block would empty the list.
  if (b->livePrev) b->livePrev->liveNext = b->liveNext;
  else if (gOut.live == b) gOut.live = b->liveNext;
  if (b->liveNext) b->liveNext->livePrev = b->livePrev;
  b->liveNext = nullptr;
  b->livePrev = nullptr;
}

}  // namespace

OutWalker outSetWalker(OutWalker walker) {
  OutWalker old = gOut.walker;
  gOut.walker = walker ? walker : walkInOrder;
  return old;
}

OutAnalysisGetter outSetAnalysisGetter(OutAnalysisGetter getter) {
  OutAnalysisGetter old = gOut.analysisGetter;
  gOut.analysisGetter = getter ? getter : noAnalysis;
  return old;
}

OutBlockAllocator outSetBlockAllocator(OutBlockAllocator allocator) {
  OutBlockAllocator old = gOut.allocate;
  gOut.allocate = allocator ? allocator : defaultAllocate;
  return old;
}

void outWalkTree(GenNode* tree) { gOut.walker(tree); }

TrnResult* outBuildResult(GenNode* tree, int analysisNumber) {
  // The allocator must return zeroed memory: wordCount, the drop counters, firstWord and pool[0]
  // are used without being set here.
  auto* b = static_cast<TrnResult*>(gOut.allocate(1, sizeof(TrnResult)));
  if (!b) return nullptr;
  b->words = b->wordArray;
  b->segments = b->segmentArray;
  b->stringPool = b->pool;
  b->englishTree = tree;
  TrnResult* outer = gOut.block;  // a build is never nested, but keep the state sound
  gOut.block = b;
  gOut.room = kTrnPoolRoom;
  gOut.commaOpen = 0;
  gOut.pendingComma = nullptr;
  b->segmentCount = static_cast<short>(outCountSegments(analysisNumber));
  b->analysis = gOut.analysisGetter(analysisNumber);
  // Byte 0 of the pool stays zero and serves as the shared empty string, so texts start at 1.
  gOut.freePosition = 1;
  outWalkTree(tree);
  // A comma with no text after it is blanked, not removed, so word indexes and links stay valid.
  if (gOut.pendingComma) gOut.pendingComma->text = b->pool;
  gOut.block = outer;
  b->liveNext = gOut.live;
  if (gOut.live) gOut.live->livePrev = b;
  gOut.live = b;
  return b;
}

void outFreeResult(TrnResult* block) {
  if (!block) return;
  liveUnlink(block);
  std::free(block);
}

int outCountSegments(int analysisNumber) {
  if (!gOut.block) return 0;
  gOut.block->segmentCount = 0;
  PrsNode* root = gOut.analysisGetter(analysisNumber);
  if (root) outCollectSegments(root);
  return gOut.block->segmentCount;
}

void outCollectSegments(PrsNode* node) {
  if (!node || !gOut.block || node->state == PRS_FREE || node->state == PRS_SENTINEL) return;
  int s = node->phrase.start;
  int e = node->phrase.end;
  int c = node->ownEnd;
  if (c < s) c = e;
  int k = node->phrase.funcCount;
  if (k < 0) k = 0;
  if (k > kPhraseFuncMax) k = kPhraseFuncMax;
  // Stretch 0 is the content and stretch i belongs to function word i - 1. Start 0, end 10,
  // funcPos {4, 6} and ownEnd 10 give 0-4, 4-6 and 6-10; with ownEnd 8 the last one stops at 8.
  // Empty stretches add no segment.
  for (int i = 0; i <= k; ++i) {
    int d = i < k ? node->phrase.funcPos[i] : e;
    if (s < c && c < d) d = c;
    if (d > s) {
      appendSegment(node, s, d - s, i >= 1 ? i - 1 : -1);
      s = d;
    }
  }
  for (PrsNode* dep = prsFirstDependent(node); dep; dep = prsNextDependent(dep)) outCollectSegments(dep);
}

void outSetWordText(TrnWord* word, const char* text, int length) {
  TrnResult* b = gOut.block;
  if (!b || !word) return;
  if (!text) text = "";
  if (length < 0) length = static_cast<int>(std::strlen(text));
  // The strict test leaves a byte for the terminator. When the text does not fit, a word without
  // text points at the previous terminator, an empty string, and a word that has text keeps it.
  if (length < gOut.room) {
    char* dest = b->pool + gOut.freePosition;
    std::memcpy(dest, text, static_cast<size_t>(length));
    dest[length] = 0;
    word->text = dest;
    gOut.freePosition += length + 1;
    gOut.room -= length + 1;
  } else if (!word->text) {
    word->text = b->pool + gOut.freePosition - 1;
  }
}

void outEmitWord(const char* text, GenNode* node) {
  TrnResult* b = gOut.block;
  if (!b) return;
  if (node && node->kind == GEN_WORD_LITERAL && isComma(text)) {
    if (!gOut.commaOpen) return;
    gOut.commaOpen = 0;
  } else if (!gOut.commaOpen && text && text[0]) {
    // A comma stays pending until the next word with text. A lone ")" or end punctuation blanks
    // it, so "a", ",", ")" shows no comma; other text confirms it.
    if (gOut.pendingComma && ((text[0] == ')' && text[1] == 0) || (node && node->kind == GEN_WORD_END_PUNCT)))
      gOut.pendingComma->text = b->pool;
    gOut.commaOpen = 1;
    gOut.pendingComma = nullptr;
  }
  char decorated[132];
  const char* shown = text ? text : "";
  if (text && node && (node->flags & (GENF_OPEN_QUOTE | GENF_CLOSE_QUOTE))) {
    int n = 0;
    if (node->flags & GENF_OPEN_QUOTE) decorated[n++] = '"';
    // The cap keeps the worst case inside the buffer: opening quote, 125 bytes, stop, closing
    // quote and terminator make 129 of 132.
    size_t length = strnlen(text, 125);
    std::memcpy(decorated + n, text, length);
    n += static_cast<int>(length);
    if (node->flags & GENF_CLOSE_QUOTE) {
      if (n == 0) {
        decorated[n++] = '@';
        decorated[n++] = '+';
      }
      if (node->flags & GENF_STOP_IN_QUOTE) decorated[n++] = '.';
      else if (node->flags & GENF_BANG_IN_QUOTE) decorated[n++] = '!';
      decorated[n++] = '"';
    }
    decorated[n] = 0;
    shown = decorated;
  }
  if (b->wordCount >= kTrnWordMax) {
    ++b->wordsDropped;
    return;
  }
  TrnWord* w = &b->wordArray[b->wordCount++];
  outSetWordText(w, shown, -1);
  if (!gOut.commaOpen && !gOut.pendingComma) gOut.pendingComma = w;
  // This must follow the pendingComma test. Closed earlier, "(" would itself become the pending
  // word and a following ")" would blank it.
  if (shown[0] == '(' && shown[1] == 0) gOut.commaOpen = 0;
  if (node) {
    w->letter = node->letter;
    w->resultFlag = node->resultFlag;
    w->englishNode = node;
    outLinkWord(node, w);
  }
}

void outLinkWord(GenNode* node, TrnWord* word) {
  TrnResult* b = gOut.block;
  if (!b || !node || !word || !node->source) return;
  int code = node->sourceCode;
  if (code == 269) code = 259;
  if (code == 270) code = 260;
  for (int i = 0; i < b->segmentCount; ++i) {
    TrnSegment& s = b->segmentArray[i];
    if (s.analysisNode != node->source || s.particleCode != code) continue;
    word->segment = &s;
    word->nextInSegment = nullptr;
    if (!s.firstWord) {
      s.firstWord = word;
    } else {
      // Appending at the tail keeps a segment's words in output order.
      TrnWord* last = s.firstWord;
      while (last->nextInSegment) last = last->nextInSegment;
      last->nextInSegment = word;
    }
    return;
  }
}

void outDetachAll() {
  TrnResult* b = gOut.live;
  while (b) {
    TrnResult* next = b->liveNext;
    b->analysis = nullptr;
    b->englishTree = nullptr;
    for (int i = 0; i < b->segmentCount; ++i) {
      b->segmentArray[i].analysisNode = nullptr;
      b->segmentArray[i].functionWord = nullptr;
    }
    for (int i = 0; i < b->wordCount; ++i) b->wordArray[i].englishNode = nullptr;
    b->liveNext = nullptr;
    b->livePrev = nullptr;
    b = next;
  }
  gOut.live = nullptr;
}

// Tests membership of the live list by address alone, without reading the block, so a detached
// block gives 0.
int outHasAnalysis(const TrnResult* block) {
  if (!block) return 0;
  for (const TrnResult* b = gOut.live; b; b = b->liveNext)
    if (b == block) return 1;
  return 0;
}
