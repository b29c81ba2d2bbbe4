// The value vocabulary (1256 values in 48 kinds, 18 aliases) and the byte
// coding of value streams inside dictionary records.
#pragma once
#include <cstddef>

struct DicContext;

constexpr int kValueCount = 1256;
constexpr int kValueKindCount = 48;
constexpr int kValueAliasCount = 18;

// Value ids the engine refers to.
constexpr int VAL_NO_SPEC = 0;
constexpr int VAL_KIND_POS = 4;        // kind of parts of speech
constexpr int VAL_KIND_IT = 5;         // kind of inflection types
constexpr int VAL_KIND_CASE = 19;      // kind of case particles
constexpr int VAL_POS_FIRST = 4, VAL_POS_LAST = 19;
constexpr int VAL_IT_FIRST = 20, VAL_IT_LAST = 49;
constexpr int VAL_IT_NONE = 20;        // no inflection

// Structural values of the record value stream, named after their code names.
constexpr int VAL_NINIKAKU = 1135;     // optional case
constexpr int VAL_CASENO = 1136;
constexpr int VAL_EWORD = 1137;
constexpr int VAL_EISINFLEX = 1152;    // the English word inflects
constexpr int VAL_AN = 1160;
constexpr int VAL_DE = 1165;
constexpr int VAL_NI = 1166;
constexpr int VAL_PATTERN_BEGIN = 1222, VAL_PATTERN_END = 1223, VAL_PATTERN_NO = 1224;
constexpr int VAL_YAKU_BEGIN = 1225, VAL_YAKU_END = 1226, VAL_YAKU_NO = 1227;
constexpr int VAL_JKAKU_BEGIN = 1228, VAL_JKAKU_END = 1229, VAL_JKAKU_NO = 1230;
constexpr int VAL_EKAKU_BEGIN = 1231, VAL_EKAKU_END = 1232, VAL_EKAKU_NO = 1233;
constexpr int VAL_JSPEC = 1250;
constexpr int VAL_EINFL = 1253;

struct ValueDef {
  const char* jname;     // Japanese name, may be ""
  const char* cname;     // code name, may be ""
  int id;
  int hasCode;
  int code;
  int kind;
  short jRestricted;     // the Japanese name matches only in internal mode
  short cRestricted;     // the code name matches only in internal mode
};

struct ValueKind {
  const char* jname;
  const char* cname;
  int id;
  int first;
  int count;
};

struct ValueAlias {
  const char* name;
  int valueId;
};

struct ValuePair {
  const ValueKind* kind;
  const ValueDef* def;
};

extern const ValueDef kValueDefs[kValueCount];
extern const ValueKind kValueKinds[kValueKindCount];
extern const ValueAlias kValueAliases[kValueAliasCount];

// Tag bits of a value-stream item (bits 6-7 of its last byte).
constexpr int VAL_TAG_VALUE = 64;
constexpr int VAL_TAG_STRING = 128;
constexpr int VAL_TAG_NUMBER = 192;
constexpr int VAL_ITEM_MAX = 6;  // bytes of the longest number item (32 bits)

// Vocabulary. valGet and valFind return one static pair that the next call overwrites.
const ValuePair* valGet(int id);
const char* valName(int id);
int valCanonical(int id);
const ValueKind* valGetKind(int id);
const ValuePair* valFind(const char* name);
int valSetMode(int mode);  // 1 = internal mode; returns the previous mode

// The GetDictCode schema text. 0, or -1 when the buffer is too small.
int valDumpSchema(char* buffer, int size, int* used);
int valDumpLine(char* buffer, int size, int* used, const char* line);
int valSchemaSize();  // bytes valDumpSchema writes

// Codec. valEncode writes one item at output and returns the position after it
// (at most VAL_ITEM_MAX bytes for a number).
unsigned char* valEncode(unsigned number, int tag, unsigned char* output);
// The other encoders write at the output set with valSetOutput, never past
// its capacity; an item that does not fit sets the overflow flag and is dropped.
void valSetOutput(unsigned char* buffer, int capacity);
int valOutputUsed();
int valOutputOverflow();
void valEncodeEnd(unsigned number);
int valEncodeId(DicContext* context, int globalId);  // the local id written, or -1
void valEncodeString(const char* bytes, int length);
