/*
 * Loads records into one shared buffer, hands out handles that point into it, walks the tagged
 * items of a record and builds new records in the same layout. Loading takes two steps: recRead or
 * recReadCopy puts bytes at the shared cursor without moving it, then recMakeHandle checks the
 * length and moves the cursor past the record. Handles borrow buffer bytes, so after a buffer
 * reset later loads overwrite the records of older handles. recInitPools has to succeed before the
 * load functions accept anything. Values are stored under per-context local numbers, which
 * dicInternValue assigns and dicGlobalValueId maps back.
 */
#include "engine/rec.h"

#include <cstdlib>
#include <cstring>

#include "engine/jdc.h"
#include "engine/val.h"

RecPools gRecPools = {nullptr, nullptr, nullptr, nullptr, 0, 0, 0};
unsigned gRecGeneration = 1;

namespace {
// The low byte comes first: bytes 0x34 0x12 give 0x1234.
inline unsigned get16(const unsigned char* p) { return p[0] | (p[1] << 8u); }
unsigned char* bufferEnd() { return gRecPools.buffer + kRecBufferSize; }
}  // namespace

void recInitHandles() {
  if (!gRecPools.handles)
    gRecPools.handles = static_cast<RecHandle*>(std::calloc(kRecHandleCount, sizeof(RecHandle)));
}

void recInitBuffer() {
  if (!gRecPools.buffer) gRecPools.buffer = static_cast<unsigned char*>(std::calloc(kRecBlockCount, kRecBlockSize));
  gRecPools.cursor = gRecPools.buffer;
}

// Once ready, further calls return 0 at once. If one allocation fails the other is kept, and a
// later call retries the missing one because both helpers test for null first.
int recInitPools() {
  if (gRecPools.ready) return 0;
  recInitHandles();
  recInitBuffer();
  if (!gRecPools.handles || !gRecPools.buffer) return -1;
  recBuildFreeList();
  gRecPools.ready = 1;
  return 0;
}

// Every handle free, in order. The order is kept implicitly (a reset comes
// with every span and most spans use few handles).
void recBuildFreeList() {
  if (!gRecPools.handles) return;
  // Dropping the list and the untouched count makes recNewHandle hand out the array again from
  // index 0, so handles given out earlier must not be used after this.
  gRecPools.freeList = nullptr;
  gRecPools.untouched = 0;
}

void recResetBuffer() { gRecPools.cursor = gRecPools.buffer; }

void recResetAll() {
  recBuildFreeList();
  recResetBuffer();
}

RecHandle* recNewHandle() {
  // The handle freed last is reused first; a fresh array slot is taken when the list is empty.
  RecHandle* h = gRecPools.freeList;
  if (h) {
    gRecPools.freeList = h->next;
  } else {
    if (!gRecPools.handles || gRecPools.untouched >= kRecHandleCount) return nullptr;
    h = &gRecPools.handles[gRecPools.untouched++];
  }
  // Clears the list link and the fields of the previous record, so h->next has to be read before
  // this.
  std::memset(h, 0, sizeof *h);
  return h;
}

// Gives back the handle but not its bytes: the buffer cursor stays where it is. A handle may be
// freed once per use, since a second call would link it to itself.
void recFree(RecHandle* handle) {
  if (!handle) return;
  handle->next = gRecPools.freeList;
  gRecPools.freeList = handle;
}

unsigned char* recGetCursor() { return gRecPools.cursor; }

void recSetCursor(unsigned char* position) {
  if (position >= gRecPools.buffer && position <= bufferEnd()) gRecPools.cursor = position;
}

int recRead(DicContext* context, int offset, int count) {
  // Cleared first, so that after a failed read recMakeHandle finds no bytes to accept at the
  // cursor.
  gRecPools.lastRead = 0;
  if (!gRecPools.ready || !context || offset < 0 || count <= 0 || count > kRecBlockSize) return -1;
  // A whole block must be free with at least one byte to spare, even when count is smaller.
  if (gRecPools.cursor + kRecBlockSize >= bufferEnd()) return -1;
  // Offsets count from dataOrigin; widening before the addition keeps a large offset from
  // overflowing int.
  int64_t pos = static_cast<int64_t>(context->dataOrigin) + offset;
  // Near the end of the file: take what there is.
  long got = dicStreamRead(&context->image, context->stream, static_cast<uint64_t>(pos), gRecPools.cursor,
                           static_cast<size_t>(count));
  if (got <= 0) return -1;
  // Whatever the file did not supply reads as zero, never as an older record.
  if (got < count) std::memset(gRecPools.cursor + got, 0, static_cast<size_t>(count - got));
  // Holds the real byte count without the zero padding. recMakeHandle needs it to refuse a cut
  // record, such as one that claims 90 bytes when 80 were read.
  gRecPools.lastRead = static_cast<int>(got);
  return 0;
}

int recReadCopy(const unsigned char* bytes, int count) {
  gRecPools.lastRead = 0;
  if (!gRecPools.ready || !bytes || count <= 0 || count > kRecBlockSize) return -1;
  if (gRecPools.cursor + kRecBlockSize >= bufferEnd()) return -1;
  std::memcpy(gRecPools.cursor, bytes, static_cast<size_t>(count));
  gRecPools.lastRead = count;
  return 0;
}

// The first block goes through recReadCopy for its checks and the rest is appended behind it.
// Setting lastRead to the full count tells recMakeHandle that it need not go to the stream.
int recReadCopyWhole(const unsigned char* bytes, int count) {
  if (count <= kRecBlockSize) return recReadCopy(bytes, count);
  if (recReadCopy(bytes, kRecBlockSize) < 0) return -1;
  // A record that does not fit the buffer: recMakeHandle refuses it.
  if (gRecPools.cursor + count >= bufferEnd()) return 0;
  std::memcpy(gRecPools.cursor + kRecBlockSize, bytes + kRecBlockSize, static_cast<size_t>(count - kRecBlockSize));
  gRecPools.lastRead = count;
  return 0;
}

// Given bytes, it takes the record as already complete in memory and skips the buffer and lastRead
// checks, so the caller must ensure its length. With null it uses what the last read left at the
// cursor.
RecHandle* recMakeHandle(DicContext* context, int offset, unsigned char* bytes) {
  unsigned used;
  if (bytes) {
    used = get16(bytes + 2);
  } else {
    bytes = gRecPools.cursor;
    used = get16(bytes + 2);
    // The length comes from the record itself, so it is checked before it is used to read more or
    // to set the end pointer.
    if (used < kRecHeadSize || bytes + used >= bufferEnd()) return nullptr;
    if (used <= static_cast<unsigned>(kRecBlockSize)) {
      if (static_cast<int>(used) > gRecPools.lastRead) return nullptr;  // the file ends inside the record
    } else {
      if (gRecPools.lastRead < kRecBlockSize) return nullptr;
      // The rest is read unless it is there already (recReadCopyWhole).
      if (gRecPools.lastRead < static_cast<int>(used)) {
        // The first block is already at the cursor, so reading continues one block further on: a
        // record of kRecBlockSize + 40 bytes fetches 40 more.
        int64_t pos = static_cast<int64_t>(context->dataOrigin) + offset + kRecBlockSize;
        size_t rest = used - kRecBlockSize;
        if (dicStreamRead(&context->image, context->stream, static_cast<uint64_t>(pos), bytes + kRecBlockSize,
                          rest) != static_cast<long>(rest))
          return nullptr;
      }
    }
  }
  if (used < kRecHeadSize) return nullptr;
  RecHandle* h = recNewHandle();
  if (!h) return nullptr;
  // The cursor moves only once a handle exists, so after a failure the next read reuses the same
  // space.
  if (bytes == gRecPools.cursor) gRecPools.cursor += used;
  h->offset = offset;
  h->usedLen = static_cast<unsigned short>(used);
  h->allocLen = static_cast<unsigned short>(get16(bytes));
  h->context = context;
  h->bytes = bytes;
  h->end = bytes + used;
  unsigned stream = bytes[JDC_R_STREAM];
  // A stream offset beyond the record starts the item cursor at the end, and the first
  // recNextValue then returns REC_END.
  h->cursor = stream <= used ? bytes + stream : h->end;
  return h;
}

RecHandle* recOpen(DicContext* context, int offset, int liveOnly) {
  if (recRead(context, offset, kRecBlockSize) < 0) return nullptr;
  // A zero stream offset marks a record that is not live; testing it here spends neither a handle
  // nor buffer space.
  if (liveOnly && gRecPools.cursor[JDC_R_STREAM] == 0) return nullptr;
  return recMakeHandle(context, offset, nullptr);
}

namespace {

// An item starts with a number in six-bit groups, lowest first. Bytes below 64 continue it; a byte
// of 64 or more ends it, and its top two bits give the type. Bytes 8 and 193 give 8 + (1 << 6) =
// 72 with type REC_NUMBER. If text is not null it must hold cut + 1 bytes.
int nextValue(RecHandle* h, int* out, char* text, int cut) {
  if (!h || h->cursor >= h->end) return REC_END;
  uint32_t n = 0;
  int shift = 0;
  unsigned last = 0;
  bool ended = false;
  while (h->cursor < h->end) {
    last = *h->cursor++;
    // Shifting a 32-bit value by 32 or more is undefined, so groups after the sixth are consumed
    // but ignored.
    if (shift < 32) n |= static_cast<uint32_t>(last & 63) << shift;
    shift += 6;
    if (last >= 64) {
      ended = true;
      break;
    }
  }
  if (!ended) {
    // The stream stops inside an item: report it and read nothing more.
    *out = static_cast<int>(n);
    if (text) text[0] = 0;
    return REC_DAMAGED;
  }
  if (last >= 192) {
    *out = static_cast<int>(n);
    return REC_NUMBER;
  }
  if (last >= 128) {
    size_t avail = static_cast<size_t>(h->end - h->cursor);
    // A length larger than the rest of the record is damage; moving to the end makes the next call
    // return REC_END.
    if (n > avail) {
      h->cursor = h->end;
      *out = 0;
      if (text) text[0] = 0;
      return REC_DAMAGED;
    }
    // The copy may be cut, but the cursor skips the full string so the next item is still found:
    // with cut 255, a string of 300 copies 255 bytes and skips 300.
    size_t copy = n < static_cast<uint32_t>(cut) ? n : static_cast<size_t>(cut);
    if (text) {
      std::memcpy(text, h->cursor, copy);
      text[copy] = 0;
    }
    h->cursor += n;
    *out = static_cast<int>(copy);
    return REC_STRING;
  }
  *out = dicGlobalValueId(h, static_cast<int>(n));
  return REC_VALUE;
}

}  // namespace

int recNextValue(RecHandle* handle, int* out, char* text) { return nextValue(handle, out, text, 255); }
int recNextValueLong(RecHandle* handle, int* out, char* text) { return nextValue(handle, out, text, 2047); }

int dicInternValue(DicContext* context, int globalId) {
  if (globalId == 0) return 0;
  if (!context || globalId < 0 || globalId >= kValueCount) return -1;
  int local = context->globalToLocal[globalId];
  // Zero means no local number has been assigned yet, so assigned numbers have to start at 1.
  if (local > 0) return local;
  if (context->localCount >= kJdcValueTableSize) return -1;
  local = context->localCount++;
  recTouchGeneration();
  context->localToGlobal[local] = static_cast<short>(globalId);
  context->globalToLocal[globalId] = static_cast<short>(local);
  return local;
}

int dicGlobalValueId(const RecHandle* handle, int localId) {
  if (!handle || !handle->context || localId <= 0 || localId >= kJdcValueTableSize) return 0;
  return handle->context->localToGlobal[localId];
}

int recBuild(DicContext* context, const RecSpec& spec, unsigned char* out, int capacity) {
  if (!context || capacity < kRecHeadSize || spec.extraKeys.size() > kRecMaxExtraKeys) return -1;
  std::memset(out, 0, kRecHeadSize);
  int pos = dicInternValue(context, spec.pos);
  int type = spec.type == VAL_IT_NONE ? 0 : dicInternValue(context, spec.type);
  // Both numbers go into single bytes, so a local number above 255 cannot be used here. Numbers
  // assigned just before stay assigned when this fails.
  if (pos < 0 || pos > 255 || type < 0 || type > 255) return -1;
  out[JDC_R_POS] = static_cast<unsigned char>(pos);
  out[JDC_R_TYPE] = static_cast<unsigned char>(type);
  int at = kRecHeadSize;
  // Appends one NUL-terminated key and returns its offset in the record. A key with a NUL inside
  // is refused because a reader would see it cut short.
  auto put = [&](const std::string& s) -> int {
    // Keys are read within the first 128 bytes of a record.
    if (s.empty() || s.find('\0') != std::string::npos || at + static_cast<int>(s.size()) + 1 > kRecKeyWindow)
      return -1;
    int start = at;
    std::memcpy(out + at, s.data(), s.size());
    at += static_cast<int>(s.size());
    out[at++] = 0;
    return start;
  };
  int head = put(spec.head);
  if (head < 0) return -1;
  out[JDC_R_HEAD] = static_cast<unsigned char>(head);
  if (!spec.reading.empty()) {
    int r = put(spec.reading);
    if (r < 0) return -1;
    out[JDC_R_READING] = static_cast<unsigned char>(r);
  }
  for (size_t i = 0; i < spec.extraKeys.size(); ++i) {
    int k = put(spec.extraKeys[i]);
    if (k < 0) return -1;
    out[JDC_R_KEYS + i] = static_cast<unsigned char>(k);
  }
  out[JDC_R_STREAM] = static_cast<unsigned char>(at);
  // Points the shared encoder at the space behind the keys. Nothing else may redirect it until
  // valOutputUsed has been read below.
  valSetOutput(out + at, capacity - at);
  for (const RecItem& item : spec.items) {
    if (item.tag == VAL_TAG_VALUE) {
      if (valEncodeId(context, static_cast<int>(item.number)) < 0) return -1;
    } else if (item.tag == VAL_TAG_STRING) {
      valEncodeString(item.text.data(), static_cast<int>(item.text.size()));
    } else {
      valEncodeEnd(item.number);
    }
  }
  // The string and number encoders return nothing; they raise a flag that stays set, so one test
  // after the loop covers every item.
  if (valOutputOverflow()) return -1;
  int used = at + valOutputUsed();
  if (used > 0xFFFE) return -1;
  // Low byte first, as get16 expects: a length of 300 is stored as 44, 1.
  out[JDC_R_USED] = static_cast<unsigned char>(used & 0xFF);
  out[JDC_R_USED + 1] = static_cast<unsigned char>(used >> 8);
  return used;
}
