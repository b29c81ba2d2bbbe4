// Record handles and the shared record buffer: records read from a
// dictionary live here until the next reset.
#pragma once
#include <string>
#include <vector>

struct DicContext;

constexpr int kRecHandleCount = 1000;
constexpr int kRecBlockSize = 128;
constexpr int kRecBlockCount = 2000;
constexpr int kRecBufferSize = kRecBlockSize * kRecBlockCount;  // 256,000
constexpr int kRecHeadSize = 16;       // fixed part of a record
constexpr int kRecKeyWindow = 128;     // key strings must end within this many bytes
constexpr int kRecMaxExtraKeys = 6;

// Results of recNextValue.
enum : int {
  REC_VALUE = 101,
  REC_STRING = 98,
  REC_NUMBER = 105,
  REC_END = 64,
  REC_DAMAGED = -1,  // the stream ends inside an item; the cursor is at the end
};

struct RecHandle {
  RecHandle* next;        // free-list link
  int offset;             // the record's data offset
  unsigned short allocLen;
  unsigned short usedLen;
  unsigned char* bytes;
  unsigned char* cursor;  // next byte of the value stream
  unsigned char* end;     // bytes + used length
  DicContext* context;
};

struct RecPools {
  RecHandle* handles;     // kRecHandleCount handles
  // The free handles: those given back (last first), then the handles from
  // untouched on, in order.
  RecHandle* freeList;
  unsigned char* buffer;  // kRecBufferSize bytes
  unsigned char* cursor;
  int lastRead;           // bytes the last recRead got
  int ready;
  int untouched;          // handles from here on were not handed out since the last reset
};

extern RecPools gRecPools;

int recInitPools();  // 0, or -1 when the pools cannot be allocated
void recInitHandles();
void recInitBuffer();
void recResetAll();
void recBuildFreeList();
void recResetBuffer();
RecHandle* recNewHandle();
void recFree(RecHandle* handle);
unsigned char* recGetCursor();
void recSetCursor(unsigned char* position);

int recRead(DicContext* context, int offset, int count);
// recRead of a record whose first count bytes are at hand (a kept copy of a
// record of a dictionary held in memory): the same checks and the same result.
int recReadCopy(const unsigned char* bytes, int count);
// recReadCopy of a whole record at hand (count its used length, which may
// pass a block): recMakeHandle then finds all of it in the buffer and reads
// nothing more from the file. Fails where recReadCopy of its first block
// would fail, and leaves to recMakeHandle what it would refuse.
int recReadCopyWhole(const unsigned char* bytes, int count);
RecHandle* recMakeHandle(DicContext* context, int offset, unsigned char* bytes);
RecHandle* recOpen(DicContext* context, int offset, int liveOnly);

// Next value-stream item: REC_VALUE (out = global value id), REC_STRING (out =
// length, text gets the bytes cut to 255 and a NUL), REC_NUMBER (out = the
// number), REC_END, or REC_DAMAGED. text needs 256 bytes (recNextValueLong: 2048).
int recNextValue(RecHandle* handle, int* out, char* text);
int recNextValueLong(RecHandle* handle, int* out, char* text);

int dicInternValue(DicContext* context, int globalId);
// Changes whenever what a record decodes to, or which records a key leads
// to, may have changed (a dictionary opened, closed or written, a value
// numbered anew). Caches of decoded words and key look-ups compare it.
extern unsigned gRecGeneration;
inline void recTouchGeneration() { ++gRecGeneration; }
int dicGlobalValueId(const RecHandle* handle, int localId);

// A record laid out from its parts (head word, reading and extra keys as stems;
// part of speech and inflection type as global value ids; the value stream as
// items). Used by the dictionary tools and the probe.
struct RecItem {
  int tag;            // VAL_TAG_VALUE (global id in number), VAL_TAG_STRING, VAL_TAG_NUMBER
  unsigned number;
  std::string text;
};
struct RecSpec {
  std::string head;
  std::string reading;
  std::vector<std::string> extraKeys;  // at most 6
  int pos = 4;                         // 名詞
  int type = 20;                       // no inflection
  std::vector<RecItem> items;
};
// Used length written to out, or -1 (a key that does not end within the first
// 128 bytes, too many keys, a value the context cannot number, no room).
int recBuild(DicContext* context, const RecSpec& spec, unsigned char* out, int capacity);
