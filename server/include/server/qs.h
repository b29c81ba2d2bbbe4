// The engine interface layer: one QS_ function per automation method that
// reaches the engine. Each checks that the caller is the layer's client,
// calls the engine service layer, turns its answer into an EngineErrorCode,
// keeps that as the last error and returns it. It also owns the engine lock
// and the eight part slots of part translation. No automation here: plain
// strings, byte buffers with their capacities and integers.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace server {

constexpr int kPartSlots = 8;
constexpr std::size_t kTemplateMaxBytes = 2040;

struct PartSlot {
  std::int16_t start = 0;
  std::int16_t end = 0;
  std::int16_t state = 0;  // 0 free, 1 used, 2 ignored
  std::int16_t handle = -1;
};

// client, lock and last error are also read by the UI thread while the
// worker translates (Error, TranStop), hence atomics.
struct QsState {
  std::atomic<int> client{-1};
  std::atomic<int> lock{0};
  std::atomic<int> lastError{0};
  PartSlot parts[kPartSlots];
};

// The layer's state (for the automation object and tests).
QsState& qsState();
// Makes id the layer's client (done by the automation object's gate).
void QS_setclient(int id);

// Relation of [s1, e1) to [s2, e2): 0 apart, 1 partial overlap, 2 equal,
// 3 the first inside the second, 4 the first contains the second.
int QS_rangerelation(int s1, int e1, int s2, int e2);

int QS_init(const char* folder);
int QS_end();
int QS_lock(int client);
int QS_unlock();
int QS_error();
int QS_version(std::int32_t* length, char* text, std::size_t cap);
int QS_settemplate(const char* text, const char* tmpl);

// *length: room in, bytes of English with its NUL out. marks: 200 bytes.
int QS_translatesimple(int client, int mode, const char* text, std::int32_t* length, char* english,
                       std::size_t cap, const std::uint8_t* marks);
int QS_translate(int client, int a, int b, const char* text, std::int32_t* result, std::int32_t* length,
                 char* english, std::size_t cap, const std::uint8_t* marks);
int QS_settran(int client, int n);
int QS_setinfo(int client, const char* text, const char* english, int length, const std::uint8_t* block,
               const std::uint8_t* marks, const std::uint8_t* marks2);
// *length: room in (bounded by cap), the block's length out. marks: 200
// bytes, the count to map in, the mapped marks out.
int QS_getinfo(int client, std::int32_t* length, std::uint8_t* block, std::size_t cap, std::uint8_t* marks);
int QS_getequiv(int client, int kind, int position, std::int32_t* count, std::int32_t* size, char* out,
                std::size_t cap);
int QS_getword(int client, int item, std::int32_t* count, std::int32_t* length, char* out, std::size_t cap);
int QS_setword(int client, int item, int choice);
int QS_gethinshi(int client, int item, std::int32_t* count, std::int32_t* length, char* out, std::size_t cap);
int QS_sethinshi();
int QS_getinfl(int client, int item, std::int32_t* count, std::int32_t* length, char* out, std::size_t cap);
int QS_setinfl(int client, int item, int choice);
int QS_gettrntxt(int client, std::int32_t* length, char* english, std::size_t cap);
int QS_canlearn(int client, std::int32_t* flag);
int QS_setlearn(int client, int flag);
int QS_setmode(int client, const char* mode);
int QS_setdicname(int client, const char* list);
int QS_getuserdicfd(int client, std::int32_t* handle);
int QS_dellearn(int client, const char* word);
int QS_learndicready(int client, std::int32_t* flag);
int QS_searchunreg(int client);
int QS_getsegandorg(int client);
int QS_clearcache(int client);
int QS_getsegkeys(int client, int a, const char* entry, std::int32_t* p, std::int32_t* q, char* out,
                  std::size_t cap);
int QS_getconjlist(int client, const char* word, const char* kind, std::int32_t* length, char* out,
                   std::size_t cap);
int QS_transtop(int client);

int QS_startpart(int client, const char* text);
int QS_endpart();
int QS_addpart(int client, int start, int length, std::int32_t* part);
int QS_tranpart(int client, int part, int mode);
int QS_getpart(int client, int part, std::int32_t* length, char* english, std::size_t cap);
int QS_changepart(int client, int part, const char* english);
int QS_getequivpart(int client, int part, int kind, int position, std::int32_t* count, std::int32_t* size,
                    char* out, std::size_t cap);
int QS_getwordpart(int client, int part, int item, std::int32_t* count, std::int32_t* length, char* out,
                   std::size_t cap);
int QS_getinflpart(int client, int part, int item, std::int32_t* count, std::int32_t* length, char* out,
                   std::size_t cap);
int QS_setwordpart(int client, int part, int item, int choice);
int QS_setinflpart(int client, int part, int item, int choice);
int QS_gethinshipart();
int QS_sethinshipart();
int QS_deletepart(int client, int part);
int QS_ignorepart(int client, int part);
int QS_usepart(int client, int part);

int QS_initblock(int client);
int QS_termblock();
int QS_tranblock(int client, int a, std::int32_t* length, char* out, std::size_t cap);
int QS_getequivblock(int client, std::int32_t* count, std::int32_t* size);
int QS_setwordblock(int client);
int QS_getwordblock(int client);

int QS_setdict(const char* headword, const std::uint8_t* entry, std::size_t size);
int QS_deldict(const char* headword);
int QS_referdict(const char* headword, std::int32_t* size, std::uint8_t* entry, std::size_t cap);
int QS_getdict(const char* headword, std::int32_t* size, std::uint8_t* entry, std::size_t cap);
int QS_getdicttop(std::int32_t* size, std::uint8_t* entry, std::size_t cap);
int QS_getdictcode(std::int32_t* length, char* out, std::size_t cap);
int QS_getdickind(int client, const char* path);

}  // namespace server
