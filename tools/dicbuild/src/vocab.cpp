/*
 * Holds the fixed vocabularies of the dictionary and the rules that split a headword into stem and
 * ending. A Kind selects a table through tableOf; canonicalValue turns either spelling of a value
 * into one canonical form, and codeName turns that form into its code. endingLength takes a
 * canonical part of speech and inflection type and returns the number of characters that stemOf
 * then cuts off. Text is compared as CP932 bytes, so input must be converted first and the
 * literals here must be compiled to that encoding. The tables are constant, so calls can come in
 * any order.
 */
#include "dicbuild/vocab.h"

#include <cstring>

namespace dicbuild {
namespace {

// Each row fills at least one column, because canonicalValue falls back from j to c and an empty
// result means an unknown value. Both columns are matched whole and case-sensitively.
struct Name {
  const char* j;  // Japanese name ("" when none)
  const char* c;  // code name ("" when none)
};

// Rows are found by their text, not their position, so their order carries no meaning here. A
// spelling should occur once per table, since the first match wins.
const Name kPos[] = {
    {"名詞", "N"}, {"動詞", "V"}, {"形容詞", "A"}, {"形容動詞", "AD"}, {"副詞", "D"},
    {"格助詞", "JSKAK"}, {"連体助詞", "JSTAI"}, {"接頭語", "PX"}, {"接尾語", "SX"},
    {"数詞", "SUUSHI"}, {"接続詞", "SETSUZOKUSHI"}, {"連体詞", "RENTAISHI"},
    {"助数詞", "JOSUUSHI"}, {"代名詞", "DAIMEISHI"}, {"感動詞", "KANDOUSHI"}, {"文", "S"},
};
// The digits in names such as カ変１ are full-width, and an ASCII digit does not match. kPatterns
// repeats these names as text, so a type renamed here must be renamed there too.
const Name kInfl[] = {
    {"無活用", "OO"}, {"一段", "UL"}, {"カ行五段", "K5"}, {"ガ行五段", "G5"},
    {"サ行五段", "S5"}, {"タ行五段", "T5"}, {"ナ行五段", "N5"}, {"バ行五段", "B5"},
    {"マ行五段", "M5"}, {"ラ行五段", "R5"}, {"ワ行五段", "W5"}, {"カ変１", "K1"},
    {"カ変２", "K2"}, {"カ変３", "K3"}, {"サ変１", "S1"}, {"サ変２", "S2"}, {"サ変３", "S3"},
    {"ザ変１", "Z1"}, {"形容詞型", "A1"}, {"形容動詞型", "D1"}, {"形容動詞の型", "DN"},
    {"形容動詞たる型", "D3"},
};
// LexfileTable::parse resolves its semantic category column against these rows, so removing one
// turns the lines that use it into parse errors.
const Name kFeat[] = {
    {"制限なし", "DIV"}, {"具体物", "CON"}, {"自然物", "NAT"}, {"生物", "LIF"}, {"動物", "ANI"},
    {"人間", "HUM"}, {"四足獣", "QAD"}, {"鳥", "BIR"}, {"昆虫", "ISC"}, {"魚", "FIS"},
    {"その他の動物", "XANI"}, {"植物", "PLA"}, {"樹木", "TRE"}, {"草花", "FLO"},
    {"その他の植物", "XPLA"}, {"その他の生物", "XLIF"}, {"無生物", "IAN"}, {"地勢", "GEO"},
    {"物質", "SUB"}, {"固体", "SOL"}, {"液体", "LIQ"}, {"気体", "GAS"}, {"その他の物質", "XSUB"},
    {"その他の無生物", "XIAN"}, {"その他の自然物", "XNAT"}, {"人工物", "ART"}, {"自動物", "AUT"},
    {"乗り物", "VEH"}, {"バス・電車", "GON"}, {"乗用車・タクシー", "GIN"}, {"二輪車・馬", "RID"},
    {"船・飛行機", "BOA"}, {"公共の乗物等", "TAK"}, {"その他の乗り物", "XVEH"},
    {"その他の自動物", "XAUT"}, {"道具", "INS"}, {"非物理的生産物", "USB"},
    {"その他の人工物", "XART"}, {"組織", "ORG"}, {"国家", "NTN"}, {"会社・企業", "CMP"},
    {"その他の組織", "XORG"}, {"その他の具体物", "XCON"}, {"抽象事", "ABS"}, {"動き", "ACT"},
    {"物理的動作", "PHY"}, {"情報伝達", "COM"}, {"言語活動", "LIN"}, {"その他の情報伝達", "XCOM"},
    {"精神活動", "MEN"}, {"理性", "RTN"}, {"感情", "EMO"}, {"感覚", "SEN"},
    {"その他の精神活動", "XMEN"}, {"現象", "PHE"}, {"一般事象", "GPH"}, {"自然現象", "NPH"},
    {"生理現象", "PPH"}, {"その他の自然現象", "XNPH"}, {"社会現象", "SPH"}, {"その他の現象", "XPHE"},
    {"その他の動き", "XACT"}, {"関係", "REL"}, {"存在", "EXI"}, {"その他の関係", "XREL"},
    {"抽象物", "APR"}, {"知的生産物", "INT"}, {"方法・手段", "MET"}, {"制度・習慣", "CUS"},
    {"その他の抽象物", "XAPR"}, {"属性", "ATT"}, {"様態", "MAN"}, {"色", "COL"}, {"形", "FOR"},
    {"動作の様態", "MOA"}, {"その他の様態", "XMAN"}, {"性質", "CHA"}, {"程度", "DEG"},
    {"頻度", "FRE"}, {"その他の程度", "XDEG"}, {"数量", "QUA"}, {"数", "NUM"}, {"単位", "UNI"},
    {"距離", "DIS"}, {"重量", "WEI"}, {"容積", "CAP"}, {"面積", "ARE"}, {"貨幣", "MON"},
    {"年齢", "AGE"}, {"角度", "ANG"}, {"比率", "RAT"}, {"その他の単位", "XUNI"},
    {"その他の数量", "XQUA"}, {"その他の属性", "XATT"}, {"その他の抽象事", "XABS"},
    {"その他の制限なし", "XDIV"}, {"時間", "TIM"}, {"時点", "PUN"}, {"時刻", "TAT"},
    {"日にち", "TON"}, {"年月", "TIN"}, {"その他の時点", "XPUN"}, {"期間", "DUR"},
    {"その他の時間", "XTIM"}, {"場所", "LOC"}, {"点", "POI"}, {"範囲", "SPA"}, {"方向", "DIR"},
    {"地名", "PLN"}, {"その他の場所", "XLOC"}, {"話者の判断", "MOD"},
};
const Name kNounType[] = {{"普通名詞", "COMMON"}, {"固有名詞", "PROPER"}};
const Name kPerson[] = {{"一人称", "FIR"}, {"二人称", "SEC"}, {"三人称", "THI"}};
const Name kSex[] = {{"男性", "MAS"}, {"女性", "FEM"}, {"中性", "NEU"}};
const Name kUnmodified[] = {{"非被修飾", "UNMODIFIED"}};
const Name kJaat[] = {{"日限定用法のみ", "JAAT"}, {"日限定用法のみ２", "JAAT2"}};
const Name kMpos[] = {{"動詞修飾", "M_V"}, {"形容詞修飾", "M_A"}, {"副詞修飾", "M_D"},
                      {"名詞修飾", "M_N"}, {"文修飾", "M_S"}, {"数量詞修飾", "M_Q"}};
const Name kFneg[] = {{"否定と呼応", "REL_NEG"}, {"否定と呼応ＮＯＴをつける", "DNOTNOT"}};
const Name kTense[] = {{"過去", "TENSE_PAST"}, {"未来", "TENSE_FUTURE"}, {"現在", "TENSE_PRESENT"},
                       {"進行", "TENSE_ING"}, {"完了", "TENSE_PER"}, {"完了進行", "TENSE_PER_ING"}};
// The case particles a source commonly names (the vocabulary holds many more
// spellings; the engine's table accepts them at compile time).
const Name kCase[] = {
    {"が", ""}, {"を", ""}, {"に", ""}, {"で", ""}, {"へ", ""}, {"と", ""}, {"から", ""},
    {"より", ""}, {"の", ""}, {"まで", ""}, {"までに", ""}, {"として", ""}, {"について", ""},
    {"に対して", ""}, {"にたいして", ""}, {"によって", ""}, {"により", ""}, {"において", ""},
    {"にとって", ""}, {"とともに", ""}, {"と共に", ""}, {"に関して", ""}, {"にかんして", ""},
    {"にて", ""}, {"強ニ格", ""}, {"は", ""}, {"も", ""}, {"だけ", ""}, {"しか", ""},
    {"ほど", ""}, {"くらい", ""}, {"ぐらい", ""}, {"など", ""}, {"ずつ", ""}, {"ごと", ""},
};
// These values have no Japanese name, so the code is itself the canonical form: looking up "ING"
// gives back "ING".
const Name kRinfo[] = {
    {"", "ING"}, {"", "NING"}, {"", "FUT"}, {"", "PST"}, {"", "PER"}, {"", "PER_ING"},
    {"", "NEG_PRED"}, {"", "R_NEG"}, {"", "R_NNEG"}, {"", "R_MO"}, {"", "R_NO_MO"},
    {"", "R_DEMO"}, {"", "R_NO_HA"}, {"", "R_TOMO"}, {"", "R_NS"}, {"", "R_QS"}, {"", "R_CD"},
    {"", "R_CS"}, {"", "R_MUST"}, {"", "R_ATTR"}, {"", "STAT"}, {"", "MOD_SAHEN"}, {"", "IMMED"},
    {"", "SENTBEG"}, {"", "NO_CASE"}, {"", "SET_REL"}, {"", "PAT"}, {"", "PRIO"}, {"", "DOWN"},
    {"", "JSTPRE"}, {"", "CAN"}, {"", "NOT"}, {"", "NEG"}, {"", "POS"}, {"", "PERN"},
    {"", "TPER"}, {"", "NPST"}, {"", "NCAU"}, {"", "NCAN"}, {"", "DA"}, {"", "TEIRU"},
    {"", "RARERU"}, {"", "NAI"}, {"", "SASERU"}, {"", "DEKIRU"}, {"", "TA"},
};
const Name kEpos[] = {
    {"英無品詞", "E_NOPOS"}, {"英名詞", "E_N"}, {"英動詞", "E_V"}, {"英形容詞", "E_A"},
    {"英副詞", "E_D"}, {"英副詞小辞", "E_DP"}, {"英代名詞", "E_PN"}, {"英人称代名詞", "E_I"},
    {"英前置詞", "E_P"}, {"英限定詞", "E_DM"}, {"英疑問代名詞", "E_QN"},
    {"英疑問人称代名詞", "E_QI"}, {"英疑問形容詞", "E_QA"}, {"英疑問副詞", "E_QD"},
};
const Name kIndefinite[] = {{"不定冠詞なし", "NOINDEF"}, {"不定冠詞あり", "INDEF"},
                            {"修飾時不定冠詞あり", "MOD_INDEFINITE"}};
const Name kDefinite[] = {{"定冠詞なし", "NODEF"}, {"定冠詞必須", "DEF"}, {"定冠詞あり", "DEFINITE"},
                          {"定冠詞常用", "DEF_ALWAYS"}};
// Looking up "UC" gives 非可算 as the canonical form, and codeName turns 非可算 back into "UC".
const Name kCount[] = {{"可算", "C"}, {"非可算", "UC"}};
const Name kNumber[] = {{"単数", "SL"}, {"複数", "PL"}};
const Name kUsage[] = {{"限定用法", "ATTR"}, {"述語用法", "PRED"}};
const Name kAloc[] = {{"前置", "PREP"}, {"後置", "POST"}};
const Name kDloc[] = {{"修飾語の述部末", "predend"}, {"修飾語の直前", "jprep"}, {"修飾語の直後", "jpost"},
                      {"文頭", "sentbeg"}, {"文末", "sentend"}};
// Case matters: "not" is found here, while "NOT" belongs to kRinfo and needs that Kind.
const Name kGinfo[] = {
    {"", "that"}, {"", "to"}, {"", "subj-to"}, {"", "for-to"}, {"", "of-to"}, {"", "ing"},
    {"", "_"}, {"", "wh"}, {"", "the"}, {"", "ones"}, {"", "ones1"}, {"", "ones2"},
    {"", "ones3"}, {"", "ones4"}, {"", "ones5"}, {"", "oneself"}, {"", "pp"}, {"", "it"},
    {"", "there"}, {"", "p"}, {"", "singular"}, {"", "plural"}, {"", "count"}, {"", "uncount"},
    {"", "INVAL"}, {"", "PASS"}, {"", "PAS"}, {"", "CPA"}, {"", "CPACPA"}, {"", "SUP"},
    {"", "no_def"}, {"", "no_indef"}, {"", "must_def"}, {"", "must_indef"}, {"", "PREDM"},
    {"", "GPL"}, {"", "c_subj"}, {"", "c_obj"}, {"", "comma"}, {"", "aux_can"}, {"", "aux_may"},
    {"", "aux_must"}, {"", "aux_will"}, {"", "aux_should"}, {"", "not"}, {"", "sent_beg"},
};
// The CAT_ prefix is part of both spellings, so "CAT_TO" is found and a bare "TO" is not.
const Name kCatcode[] = {
    {"CAT_未知語", "CAT_UNKNOWN"}, {"CAT_都", "CAT_TO"}, {"CAT_道", "CAT_DO"}, {"CAT_府", "CAT_FU"},
    {"CAT_県", "CAT_KEN"}, {"CAT_市", "CAT_SHI"}, {"CAT_区", "CAT_KU"}, {"CAT_町", "CAT_CHO"},
    {"CAT_東京区", "CAT_TOKYO"}, {"CAT_姓", "CAT_SEI"}, {"CAT_名", "CAT_MEI"},
    {"CAT_組織", "CAT_ORG"}, {"CAT_国家", "CAT_NTN"}, {"CAT_会社", "CAT_CMP"},
    {"CAT_郡", "CAT_GUN"}, {"CAT_町村", "CAT_CHOSON"},
};

struct Table {
  Kind kind;
  const char* name;
  const Name* rows;
  size_t count;
};

// The argument a must be the array itself; with a pointer, sizeof would give a wrong row count.
// Rows added to an array are counted without a change here.
#define ROWS(k, n, a) Table{k, n, a, sizeof(a) / sizeof(a[0])}
const Table kTables[] = {
    ROWS(Kind::Pos, "POS", kPos), ROWS(Kind::Infl, "IT", kInfl), ROWS(Kind::Feat, "FEAT", kFeat),
    ROWS(Kind::NounType, "NOUN_TYPE", kNounType), ROWS(Kind::Person, "PERSON", kPerson),
    ROWS(Kind::Sex, "SEX", kSex), ROWS(Kind::Unmodified, "UNMODIFIED", kUnmodified),
    ROWS(Kind::Jaat, "JAAT", kJaat), ROWS(Kind::Mpos, "MPOS", kMpos), ROWS(Kind::Fneg, "FNEG", kFneg),
    ROWS(Kind::Tense, "TENSE", kTense), ROWS(Kind::Case, "CASE", kCase),
    ROWS(Kind::Rinfo, "RINFO", kRinfo), ROWS(Kind::Epos, "EPOS", kEpos),
    ROWS(Kind::Indefinite, "INDEFINITE", kIndefinite), ROWS(Kind::Definite, "DEFINITE", kDefinite),
    ROWS(Kind::Count, "COUNT", kCount), ROWS(Kind::Number, "NUMBER", kNumber),
    ROWS(Kind::Usage, "USAGE", kUsage), ROWS(Kind::Aloc, "ALOC", kAloc), ROWS(Kind::Dloc, "DLOC", kDloc),
    ROWS(Kind::Ginfo, "GINFO", kGinfo), ROWS(Kind::Catcode, "CATCODE", kCatcode),
};
#undef ROWS

// A Kind absent from kTables gives null, which the callers turn into "?" or an empty string. A new
// Kind therefore needs a ROWS entry before its values can be found.
const Table* tableOf(Kind k) {
  for (const Table& t : kTables)
    if (t.kind == k) return &t;
  return nullptr;
}

// Inflection patterns in matching order: ending ("？" = any one double-byte
// character), part of speech, inflection type, ending length in characters.
struct Pattern {
  // Often longer than the part that is cut: the extra characters only help to recognise the word.
  const char* ending;
  const char* pos;
  const char* infl;
  // For 来る this is 1, which leaves the stem 来; for くる it is 2, which leaves an empty stem.
  int length;
};
// endingLength filters by part of speech and type before it tests the ending, so the broad ？る row
// lets any verb declared 一段 match if it ends in る with a character before it. A leading ？ demands
// that character: く alone does not match ？く.
const Pattern kPatterns[] = {
    {"来る", "動詞", "カ変２", 1}, {"くる", "動詞", "カ変３", 2}, {"する", "動詞", "サ変３", 1},
    {"？する", "動詞", "サ変１", 2}, {"？する", "動詞", "サ変２", 2}, {"？じる", "動詞", "ザ変１", 2},
    {"？ずる", "動詞", "ザ変１", 2},
    {"いる", "動詞", "一段", 1}, {"きる", "動詞", "一段", 1}, {"？ちる", "動詞", "一段", 1},
    {"にる", "動詞", "一段", 1}, {"びる", "動詞", "一段", 1}, {"見る", "動詞", "一段", 1},
    {"みる", "動詞", "一段", 1}, {"りる", "動詞", "一段", 1}, {"得る", "動詞", "一段", 1},
    {"える", "動詞", "一段", 1}, {"ける", "動詞", "一段", 1}, {"げる", "動詞", "一段", 1},
    {"せる", "動詞", "一段", 1}, {"ぜる", "動詞", "一段", 1}, {"？てる", "動詞", "一段", 1},
    {"でる", "動詞", "一段", 1}, {"ねる", "動詞", "一段", 1}, {"へる", "動詞", "一段", 1},
    {"べる", "動詞", "一段", 1}, {"める", "動詞", "一段", 1}, {"れる", "動詞", "一段", 1},
    {"？る", "動詞", "ラ行五段", 1}, {"？る", "動詞", "一段", 1}, {"行く", "動詞", "カ変１", 1},
    {"いく", "動詞", "カ変１", 1}, {"？く", "動詞", "カ行五段", 1}, {"？ぐ", "動詞", "ガ行五段", 1},
    {"？す", "動詞", "サ行五段", 1}, {"？つ", "動詞", "タ行五段", 1}, {"？ぬ", "動詞", "ナ行五段", 1},
    {"？ぶ", "動詞", "バ行五段", 1}, {"？む", "動詞", "マ行五段", 1}, {"？う", "動詞", "ワ行五段", 1},
    {"？い", "形容詞", "形容詞型", 1}, {"？な", "形容詞", "形容動詞型", 1},
    {"？の", "形容詞", "形容動詞の型", 1}, {"？たる", "形容詞", "形容動詞たる型", 1},
    {"？", "名詞", "無活用", 0}, {"？", "形容詞", "無活用", 0}, {"？", "副詞", "無活用", 0},
    {"？", "格助詞", "無活用", 0}, {"？", "連体助詞", "無活用", 0},
};

// Steps back two bytes at a time, which stays aligned only while the compared tail holds no
// single-byte characters. An empty pattern matches any key.
bool endsWith(std::string_view key, std::string_view pattern) {
  static const std::string any = "？";
  // Both are sequences of double-byte characters; compare from the end.
  if (pattern.size() % 2 != 0) return false;
  size_t k = key.size(), p = pattern.size();
  while (p > 0) {
    // The key ran out before the pattern did; a single leftover byte does not satisfy ？ either.
    if (k < 2) return false;
    std::string_view pc = pattern.substr(p - 2, 2), kc = key.substr(k - 2, 2);
    if (pc != any && pc != kc) return false;
    p -= 2;
    k -= 2;
  }
  return true;
}

}  // namespace

namespace vn {
// Each constant must equal the Japanese spelling in its table byte for byte, since canonicalValue
// returns that spelling. Compare them through std::string or std::string_view; == between two
// plain pointers compares addresses, not text.
const char* const Noun = "名詞";
const char* const Verb = "動詞";
const char* const Adj = "形容詞";
const char* const Adverb = "副詞";
const char* const NoInfl = "無活用";
// The English parts of speech come from kEpos and differ from the Japanese ones in kPos: 英動詞 never
// equals 動詞.
const char* const EVerb = "英動詞";
const char* const ENoun = "英名詞";
const char* const EAdj = "英形容詞";
const char* const EAdverb = "英副詞";
const char* const ENoPos = "英無品詞";
const char* const EPrep = "英前置詞";
const char* const EParticle = "英副詞小辞";
const char* const EPronoun = "英代名詞";
const char* const Countable = "可算";
const char* const Uncountable = "非可算";
const char* const PluralNumber = "複数";
const char* const Proper = "固有名詞";
const char* const Ga = "が";
const char* const Wo = "を";
}  // namespace vn

const char* kindName(Kind k) {
  const Table* t = tableOf(k);
  return t ? t->name : "?";
}

// Accepts the Japanese name or the code and prefers the Japanese name as the result. An empty
// result means the value is not in the table, which LexfileTable::parse reports as an error.
std::string canonicalValue(Kind k, std::string_view name) {
  const Table* t = tableOf(k);
  // An empty name must stop here, or it would equal the empty column of a row in tables such as
  // kCase and kRinfo.
  if (!t || name.empty()) return {};
  for (size_t i = 0; i < t->count; ++i) {
    const Name& n = t->rows[i];
    if (name == n.j || name == n.c) return *n.j ? n.j : n.c;
  }
  return {};
}

// The result is also empty for a known value without a code, such as が in kCase, so it cannot
// serve as a test of whether a value exists.
std::string codeName(Kind k, std::string_view canonical) {
  const Table* t = tableOf(k);
  if (!t) return {};
  for (size_t i = 0; i < t->count; ++i) {
    const Name& n = t->rows[i];
    if (canonical == n.j || canonical == n.c) return n.c;
  }
  return {};
}

// Returns how many characters to cut from head, 0 when nothing inflects, or -1 when head does not
// fit the given type. Both pos and infl must be canonical names, as codes such as "V" match no
// pattern. 勉強する as サ変１ skips the other verb types, matches ？する and gives 2.
int endingLength(std::string_view head, std::string_view pos, std::string_view infl) {
  bool posHasRows = false;
  for (const Pattern& p : kPatterns) {
    if (pos != p.pos) continue;
    posHasRows = true;
    if (infl != p.infl) continue;
    // する itself is the whole word: a longer head ending in する is サ変１.
    if (infl == "サ変３" && head != p.ending) continue;
    if (endsWith(head, p.ending)) return p.length;
  }
  // A part of speech without patterns, such as 接続詞, is accepted only as uninflected. One that has
  // patterns but matched none, such as 名詞 with 一段, falls through to -1.
  if (!posHasRows && infl == vn::NoInfl) return 0;
  return -1;
}

// Cutting する by its length of 1 leaves only す, so the stems with another vowel have to be supplied
// here. Compounds are サ変１, lose both characters and need none.
std::vector<std::string> impliedStems(std::string_view pos, std::string_view infl) {
  if (pos == "動詞" && infl == "サ変３") return {"さ", "し", "せ"};
  return {};
}

std::string stemOf(std::string_view head, int endingChars) {
  // Two bytes per character: 勉強する is 8 bytes, an ending of 2 cuts 4, and 勉強 remains.
  size_t cut = static_cast<size_t>(endingChars) * 2;
  // Covers the -1 from endingLength, for which cut has wrapped to a huge value, and an ending
  // longer than the word; both return head whole. An ending as long as the word passes and gives
  // an empty stem.
  if (endingChars <= 0 || cut > head.size()) return std::string(head);
  return std::string(head.substr(0, head.size() - cut));
}

}  // namespace dicbuild
