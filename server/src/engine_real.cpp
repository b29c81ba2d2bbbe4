// The EngineService of vexa1je3.srv: every QS_ call goes to the engine
// service layer of this process, which owns the handles and the English.
#include "server/engine_real.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "common/dic_entry_image.h"
#include "common/error_codes.h"
#include "common/range_marks.h"
#include "engine/seg.h"
#include "engine/val.h"
#include "server_service/eng.h"

#if WELM_ENGINE_SEARCH
#include "engine/prs_search.h"
#endif
#if WELM_ENGINE_QUERY
#include "engine/trn_query.h"
#endif

namespace server {

namespace {

// The marks of a request as the engine reads them; NULL without any.
const common::RangeMarks* marksOf(const std::uint8_t* wire, common::RangeMarks* decoded) {
  // The result points into the caller's decoded object, so that object must live until the engine
  // call has returned. Marks that decode to a count of 0 are treated like no marks at all.
  if (!wire) return nullptr;
  *decoded = common::decodeRangeMarks(wire, common::kRangeMarksBytes);
  return decoded->count > 0 ? decoded : nullptr;
}

// The engine gets one int as its limit, so the client's room is cut to the real buffer: room 500
// with cap 200 gives 200. A negative room must be caught first, as it would turn into a huge
// size_t.
int roomOf(int room, std::size_t cap) {
  if (room <= 0 || cap == 0) return 0;
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(room), cap));
}

// Low byte first, whatever the machine's byte order: 300 is written as 0x2C, 0x01. A value that
// would not fit whole is left out, so a short buffer never receives half a short.
void putShort(char* out, std::size_t cap, std::size_t at, int v) {
  if (at + 2 > cap) return;
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// The equivalent record as clients read it: the two span counts, then the
// spans {start, length}, little-endian shorts; the rest of its 44 bytes zero.
void writeRecord(const HdlEquivRecord& r, char* out, std::size_t cap) {
  // Zeroed first, because the loop below writes only the spans in use. Six spans end at byte 28,
  // so the last 16 bytes stay zero in any case.
  std::memset(out, 0, std::min<std::size_t>(cap, 44));
  putShort(out, cap, 0, r.sourceSpans);
  putShort(out, cap, 2, r.englishSpans);
  // Source and English spans share one row of at most six; a client tells them apart by the two
  // counts.
  int spans = std::min(6, r.sourceSpans + r.englishSpans);
  for (int i = 0; i < spans; ++i) {
    // Each span takes four bytes after the four of the counts: span 1 has its start at 8 and its
    // length at 10.
    putShort(out, cap, 4 + 4 * static_cast<std::size_t>(i), r.spans[i][0]);
    putShort(out, cap, 6 + 4 * static_cast<std::size_t>(i), r.spans[i][1]);
  }
}

// A larger size would turn negative as an int, so it is held at the highest int.
int clampInt(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, 0x7FFFFFFF)); }

// The room of a list: what the client said, never more than the buffer.
int listRoom(const std::int32_t* length, std::size_t cap) {
  // The length field holds the room on entry; a missing or non-positive one gives no room.
  if (!length || *length <= 0) return 0;
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(*length), cap));
}

// A headword not found still answers with an image: that of an empty entry.
int emptyWhenMissing(int r, std::uint8_t* out, std::size_t cap) {
  // The error code is still returned, so the client learns that the word is missing and also has
  // an image it can read. A buffer too small for a whole image is left untouched.
  if (r != common::kErrEntryNotFound || cap < static_cast<std::size_t>(common::kDicEntryImageSize)) return r;
  auto entry = std::make_unique<common::DicEntry>();
  common::dicEntryClear(entry.get());
  common::dicEntryToImage(*entry, out);
  return r;
}

// Turns the service interface's strings, sizes and wire bytes into the engine's plain arguments.
// Methods and engine functions share their names, so the leading :: is needed: without it a method
// would name itself. The part handles are the only state kept here.
class RealEngineService : public EngineService {
 public:
  // In builds with the search, the abort poll is set before the engine starts.
  int engInit(const std::string& folder) override {
#if WELM_ENGINE_SEARCH
    // The search asks the server every 2000 steps whether to give up.
    prsSetAbortPoll(CheckAbort);
#endif
    return ::engInit(folder.c_str());
  }
  void engEnd() override { ::engEnd(); }
  void engVersion(char* out, std::size_t cap) override {
    // The engine's function is given no size, so it writes into a buffer of its full length, and
    // the copy is then cut to the caller's.
    char stamp[kEngVersionSize];
    ::engVersion(stamp);
    // Must come before the next line, where cap - 1 would wrap round for 0.
    if (cap == 0) return;
    std::size_t n = std::min(cap - 1, std::strlen(stamp));
    std::memcpy(out, stamp, n);
    out[n] = 0;
  }
  void engSetTemplate(const std::string& tmpl) override { ::engSetTemplate(nullptr, tmpl.c_str()); }

  int engTranslateSimple(int mode, const char* text, int room, char* english, std::size_t cap,
                         const std::uint8_t* marks) override {
    // Cleared before the call, so a failure that writes nothing leaves an empty text rather than
    // old bytes.
    if (cap) english[0] = 0;
    common::RangeMarks decoded;
    return ::engTranslateSimple(mode, text ? text : "", roomOf(room, cap), english, marksOf(marks, &decoded));
  }
  int engTranslate() override { return ::engTranslate(); }
  int engSetTran(int n) override { return ::engSetTran(n); }
  int engGetTrnTxt(int room, char* english, std::size_t cap) override {
    if (cap) english[0] = 0;
    return ::engGetTrnTxt(roomOf(room, cap), english);
  }

  // The marks go both ways: the client's come in, and those the engine has changed go back in the
  // same bytes.
  int engGetInfo(std::uint8_t* block, int room, std::uint8_t* marks) override {
    common::RangeMarks decoded;
    if (marks) decoded = common::decodeRangeMarks(marks, common::kRangeMarksBytes);
    // The engine works on a copy, so the marks as sent remain for the comparison after the call.
    common::RangeMarks mapped = decoded;
    int r = ::engGetInfo(block, room, marks ? &mapped : nullptr);
    // Written back only on success and only when they differ; otherwise the client's bytes stay
    // exactly as they came.
    if (r >= 0 && marks && !(mapped == decoded)) common::encodeRangeMarks(mapped, marks, common::kRangeMarksBytes);
    return r;
  }
  int engSetInfo(const char* text, const char* english, const std::uint8_t* block, int length,
                 const std::uint8_t* marks, const std::uint8_t*) override {
    common::RangeMarks decoded;
    return ::engSetInfo(text, english, block, length, marksOf(marks, &decoded));
  }

  // Word queries.
  int engGetEquiv(int kind, int position, char* out, std::size_t cap) override {
    // The engine fills a record of its own layout, which is put into the client's byte form only
    // for a result of 0 or more. After a failure out is unchanged.
    HdlEquivRecord r{};
    int item = ::engGetEquiv(kind, position, &r);
    if (item >= 0 && out) writeRecord(r, out, cap);
    return item;
  }
  // length is the room on entry and the size used on return, as in the other list queries that go
  // through list().
  int engGetWord(int item, char* out, std::size_t cap, std::int32_t* length) override {
    return list(&::engGetWord, item, out, cap, length);
  }
  int engSetWord(int item, int choice) override { return ::engSetWord(item, choice); }
  int engGetHinShi(int item, char* out, std::size_t cap, std::int32_t* length) override {
    return list(&::engGetHinShi, item, out, cap, length);
  }
  int engGetInfl(int item, char* out, std::size_t cap, std::int32_t* length) override {
    return list(&::engGetInfl, item, out, cap, length);
  }
  int engSetInfl(int item, int choice) override { return ::engSetInfl(item, choice); }
  int engCanLearn() override { return ::engCanLearn(); }
  void engSetLearn(int flag) override { ::engSetLearn(flag); }
  int engDelLearn() override { return ::engDelLearn(); }
  int engLearnDicReady() override { return ::engLearnDicReady(); }

  // Part translation: the handle of each part slot's translation is kept
  // here so that a part translated again frees its previous one.
  int engStartPart(const std::string& text) override {
    // Handles of an earlier text must not be passed on as previous ones for the new text, so all
    // slots are emptied before the start.
    for (int& h : partHandles_) h = -1;
    return ::engStartPart(text.c_str());
  }
  void engEndPart() override {
    for (int& h : partHandles_) h = -1;
    ::engEndPart();
  }
  int engTranPart(int part, int start, int end, int mode, const std::vector<int>& nested) override {
    // part is an index into partHandles_, so it is checked first. The limit on nested also keeps
    // its size well within an int.
    if (part < 0 || part >= kParts || nested.size() >= static_cast<std::size_t>(kEngHandleCount)) return -1;
    // The slot's former handle goes along, or -1 the first time: if slot 2 received handle 5, its
    // next translation passes 5.
    int h = ::engTranPart(partHandles_[part], start, end, mode, nested.data(), static_cast<int>(nested.size()));
    // Stored whatever the result, so a negative one also replaces the former handle, and that
    // handle is not passed again.
    partHandles_[part] = h;
    return h;
  }
  int engGetPart(int handle, int room, char* english, std::size_t cap) override {
    if (cap) english[0] = 0;
    return ::engGetPart(handle, roomOf(room, cap), english);
  }
  int engChangePart(int handle, const std::string& english) override {
    return ::engChangePart(handle, english.c_str());
  }

  int engGetEquivPart(int handle, int kind, int position, char* out, std::size_t cap) override {
    HdlEquivRecord r{};
    int item = ::engGetEquivPart(handle, kind, position, &r);
    if (item >= 0 && out) writeRecord(r, out, cap);
    return item;
  }
  int engGetWordPart(int handle, int item, char* out, std::size_t cap, std::int32_t* length) override {
    return partList(&::engGetWordPart, handle, item, out, cap, length);
  }
  int engGetInflPart(int handle, int item, char* out, std::size_t cap, std::int32_t* length) override {
    return partList(&::engGetInflPart, handle, item, out, cap, length);
  }
  int engSetWordPart(int handle, int item, int choice) override { return ::engSetWordPart(handle, item, choice); }
  int engSetInflPart(int handle, int item, int choice) override { return ::engSetInflPart(handle, item, choice); }

  // Dictionary services.
  int engSetDict(const std::string& headword, const std::uint8_t* image, std::size_t size) override {
    return ::engSetDict(headword.c_str(), image, clampInt(size));
  }
  int engDelDict(const std::string& headword) override {
    // A headword the registration dictionary does not hold is reported as
    // such; the store's delete alone does not tell.
    std::vector<std::uint8_t> image(common::kDicEntryImageSize);
    // Only the result counts here; the image is a buffer the lookup needs. Any result other than
    // "not found" goes on to the delete, whose own code is then returned.
    int r = ::engGetDict(headword.c_str(), image.data(), common::kDicEntryImageSize);
    if (r == common::kErrEntryNotFound) return r;
    return ::engDelDict(headword.c_str());
  }
  int engReferDict(const std::string& headword, std::uint8_t* out, std::size_t cap) override {
    // The lookup runs first and fills out itself; the wrapper steps in only for a missing
    // headword.
    return emptyWhenMissing(::engReferDict(headword.c_str(), out, clampInt(cap)), out, cap);
  }
  int engGetDict(const std::string& headword, std::uint8_t* out, std::size_t cap) override {
    return emptyWhenMissing(::engGetDict(headword.c_str(), out, clampInt(cap)), out, cap);
  }
  int trnGetSegKeys(int a, const std::string& entry, std::int32_t* p, std::int32_t* q, char* out,
                    std::size_t cap) override {
    // out has no size of its own in the engine call below. The room travels in *q, which is cut to
    // cap before the call, so q must point to a value.
    if (cap) out[0] = 0;
    *q = listRoom(q, cap);
    return ::trnGetSegKeys(a, entry.c_str(), p, q, out);
  }
  int trnGetConjList(const std::string& word, const std::string& kind, std::int32_t* length, char* out,
                     std::size_t cap) override {
    if (cap) out[0] = 0;
#if WELM_ENGINE_QUERY
    // size carries the room in and the engine's value out; the client's length is set only after
    // the call.
    int size = listRoom(length, cap);
    // The engine takes kind before word, the reverse of this method. Both are plain strings, so
    // the compiler would not notice a swap.
    int r = ::trnGetConjList(kind.c_str(), word.c_str(), &size, out);
    *length = size;
    return r;
#else
    // A build without the queries gives the base class's answer.
    return EngineService::trnGetConjList(word, kind, length, out, cap);
#endif
  }

  // Unlike the lists, length is only a result here: the room is the whole buffer, whatever length
  // held before.
  int engGetDictCode(char* out, std::size_t cap, std::int32_t* length) override {
    if (cap) out[0] = 0;
    int used = 0;
    int r = valDumpSchema(out, static_cast<int>(std::min<std::size_t>(cap, 0x7FFFFFFF)), &used);
    *length = used;
    return r;
  }

  int engSetMode(const std::string& mode) override { return ::engSetMode(mode.c_str()); }
  int engSetDictName(const std::vector<common::DictSpecItem>& items) override { return ::engSetDictName(items); }
  int engGetUserDicFD() override { return ::engGetUserDicFD(); }

 private:
  static constexpr int kParts = 8;
  // One -1 for each slot. If kParts grows, this list must grow with it, since slots without a
  // value here would start at 0 and be passed on as a former handle.
  int partHandles_[kParts] = {-1, -1, -1, -1, -1, -1, -1, -1};

  using ListFn = int (*)(int, int*, char*, int);
  // Common path of the word lists. The client's length is first cut to the buffer, so 500 with a
  // cap of 256 gives a room of 256, and then replaced by the size used.
  static int list(ListFn fn, int item, char* out, std::size_t cap, std::int32_t* length) {
    int room = listRoom(length, cap);
    int used = 0;
    int n = fn(item, &used, out, room);
    // Set on failure too; it is then 0 unless the engine stored a size.
    if (length) *length = used;
    return n;
  }
  using PartListFn = int (*)(int, int, int*, char*, int);
  // The same exchange of room and used size as list(), for functions that take the part's handle
  // first.
  static int partList(PartListFn fn, int handle, int item, char* out, std::size_t cap, std::int32_t* length) {
    int room = listRoom(length, cap);
    int used = 0;
    int n = fn(handle, item, &used, out, room);
    if (length) *length = used;
    return n;
  }
 public:
  int engGetDicKind(const std::string& path) override { return ::engGetDicKind(path.c_str()); }
};

}  // namespace

// Built on the first call and kept until the program ends, so callers must not delete it. They all
// get the same object and thus share its part handles.
EngineService* realEngineService() {
  static RealEngineService service;
  return &service;
}

}  // namespace server
