// The Japanese labels of the entry display: codes of parts of speech,
// conjugations and values, semantic classes and features, degrees, and the
// glosses of particles.
#include <cstring>
#include <string>

#include "dict_entry/entry_layout.h"

namespace {

// One row of a table; find can search it by either column.
struct Label {
  const char* code;
  const char* label;
};

// Labels of parts of speech open a bracket that posPart closes after adding the conjugation: "【動"
// and "カ五" become "【動:カ五】". "AOO" and "ADOO" are keys joined from a part of speech and the type
// "OO".
const Label kCodeLabels[] = {
    {"that", "that…"}, {"to", "to…"}, {"ing", "…ing"}, {"oneself", "oneself"}, {"C", "数えられる"},
    {"PL", "複数扱い"}, {"N", "【名"}, {"V", "【動"}, {"AOO", "【形"}, {"ADOO", "【形動"}, {"D", "【副"},
    {"JSKAK", "【ユ格助"}, {"JSTAI", "【ユ体助"}, {"UL", "一段"}, {"K5", "カ五"}, {"G5", "ガ五"},
    {"S5", "サ五"}, {"T5", "タ五"}, {"N5", "ナ五"}, {"B5", "バ五"}, {"M5", "マ五"}, {"R5", "ラ五"},
    {"W5", "ワ五"}, {"K1", "行く型"}, {"K2", "来る型"}, {"K3", "くる型"}, {"S1", "サ変"}, {"S2", "サ変"},
    {"Z1", "ザ変"}, {"A1", "形容詞"}, {"D1", "形動な"}, {"D2", "形動な"}, {"DN", "形動の"},
    {"D3", "形動たる"}, {"REL_NEG", "～ない"}, {"DNOTNOT", "～ない"}, {"DEF", " the"}, {"it", "it"},
    {"be", "be"}, {"there", "there"}, {"singular", "単数形"}, {"plural", "複数形"}, {"sentbeg", "文頭"},
    {"sentend", "文末"}, {"_", "原形"}, {"p", "[前]～"}, {"PREDM", "a～"}};

// Shorter names than the feature table has for the same codes: HUM is "人" here and "人間" there. The
// caller's choice of table decides which is shown.
const Label kSemClassLabels[] = {{"HUM", "人"}, {"ORG", "組織"}, {"CON", "物"},
                                 {"ABS", "事"}, {"LOC", "場所"}, {"TIM", "時間"}};

// The leading blank belongs to the label, since itemPrefix appends it straight after the text
// already on the line.
const Label kDegreeLabels[] = {
    {"SUP", " the most(最上級)"}, {"CPA", " more(比較級)"}, {"CPACPA", " more(比較級) and more(比較級)"}};

// Glosses for role 'S'. A particle missing here is not an error; GlossParticle falls back to
// "…こと".
const Label kSubjectParticleGlosses[] = {{"と", "…と"}, {"を", "…ことを"}, {"に", "…ことに"},
                                         {"ように", "…するように"}, {"で", "…して"}, {"が", "…ことが"}};
// Glosses for role 'V'. The same particle can read differently by role: "に" gives "…しに" here but
// "…ことに" for 'S'.
const Label kVerbParticleGlosses[] = {{"に", "…しに"}, {"うと", "…しようと"}};

// The semantic features with their labels. Rows whose code begins with "X"
// are the "other" member of a class; ORG and GEO occur twice.
const Label kSemFeatures[] = {
    {"HUM", "人間"}, {"QAD", "四足獣"}, {"BIR", "鳥"}, {"ISC", "昆虫"}, {"FIS", "魚"}, {"XANI", "動物"},
    {"TRE", "樹木"}, {"FLO", "草花"}, {"XPLA", "植物"}, {"ANI", "動物"}, {"PLA", "植物"}, {"XLIF", "生物"},
    {"SOL", "固体"}, {"LIQ", "液体"}, {"GAS", "気体"}, {"XSUB", "物質"}, {"GEO", "地勢"}, {"SUB", "物質"},
    {"XIAN", "無生物"}, {"LIF", "生物"}, {"IAN", "無生物"}, {"XNAT", "自然物"}, {"GON", "バス・電車"},
    {"GIN", "乗用車・タクシー"}, {"RID", "二輪車・馬"}, {"BOA", "船・飛行機"}, {"TAK", "公共の乗物等"},
    {"XVEH", "乗り物"}, {"VEH", "乗り物"}, {"XAUT", "自動物"}, {"AUT", "自動物"}, {"INS", "道具"},
    {"USB", "非物理的生産物"}, {"XART", "人工物"}, {"NTN", "国家"}, {"CMP", "会社・企業"}, {"XORG", "組織"},
    {"NAT", "自然物"}, {"ART", "人工物"}, {"ORG", "組織"}, {"XCON", "具体物"}, {"LIN", "言語活動"},
    {"XCOM", "情報伝達"}, {"RTN", "理性"}, {"EMO", "感情"}, {"SEN", "感覚"}, {"XMEN", "精神活動"},
    {"PPH", "生理現象"}, {"XNPH", "自然現象"}, {"GPH", "一般事象"}, {"NPH", "自然現象"}, {"SPH", "社会現象"},
    {"XPHE", "現象"}, {"PHY", "物理的動作"}, {"COM", "情報伝達"}, {"MEN", "精神活動"}, {"PHE", "現象"},
    {"XACT", "動き"}, {"EXI", "存在"}, {"XREL", "関係"}, {"INT", "知的生産物"}, {"MET", "方法・手段"},
    {"CUS", "制度・習慣"}, {"XAPR", "抽象物"}, {"COL", "色"}, {"FOR", "形"}, {"MOA", "動作の様態"},
    {"XMAN", "様態"}, {"FRE", "頻度"}, {"XDEG", "程度"}, {"DIS", "距離"}, {"WEI", "重量"}, {"CAP", "容積"},
    {"ARE", "面積"}, {"MON", "貨幣"}, {"AGE", "年齢"}, {"ANG", "角度"}, {"RAT", "比率"}, {"XUNI", "単位"},
    {"NUM", "数"}, {"UNI", "単位"}, {"XQUA", "数量"}, {"MAN", "様態"}, {"CHA", "性質"}, {"DEG", "程度"},
    {"QUA", "数量"}, {"XATT", "属性"}, {"ACT", "動き"}, {"REL", "関係"}, {"APR", "抽象物"}, {"ATT", "属性"},
    {"XABS", "抽象事"}, {"CON", "具体物"}, {"ABS", "抽象事"}, {"XDIV", "物・事"}, {"TAT", "時刻"},
    {"TON", "日にち"}, {"TIN", "年月"}, {"XPUN", "時点"}, {"PUN", "時点"}, {"DUR", "期間"}, {"XTIM", "時間"},
    {"POI", "点"}, {"SPA", "範囲"}, {"DIR", "方向"}, {"ORG", "組織"}, {"GEO", "地勢"}, {"XLOC", "場所"},
    {"DIV", "物・事"}, {"TIM", "時"}, {"LOC", "場所"}};
// A row added or removed must be matched in this count, or the build stops.
static_assert(sizeof kCodeLabels / sizeof kCodeLabels[0] == 47);
// Row order matters as well as the count: searches by label take the first match, and
// FeatureCodeForInsert relies on the X row coming before its plain namesake. The repeated ORG and
// GEO rows carry equal labels, so a search by code gives the same label whichever row answers.
static_assert(sizeof kSemFeatures / sizeof kSemFeatures[0] == 111);

// The first row whose key column equals key: its index, the other column in *out.
template <std::size_t N>
int find(const Label (&rows)[N], const char* key, std::string* out, bool byLabel = false) {
  // A null key counts as not found. On any miss *out keeps its old content, so callers must test
  // the result before using it.
  if (!key) return -1;
  for (std::size_t i = 0; i < N; ++i)
    if (std::strcmp(byLabel ? rows[i].label : rows[i].code, key) == 0) {
      // With byLabel the columns change places: the label is the key and the code is the result.
      // out may be null when only the index is wanted.
      if (out) *out = byLabel ? rows[i].code : rows[i].label;
      return static_cast<int>(i);
    }
  return -1;
}

}  // namespace

// This lookup and its siblings return the row index, or -1 when there is no exact match. Row 0 is
// a valid hit, so test for < 0, not for zero.
int LookupCodeLabel(const char* code, std::string* label) { return find(kCodeLabels, code, label); }
int LookupSemClassLabel(const char* code, std::string* label) { return find(kSemClassLabels, code, label); }
int LookupSemFeatureLabel(const char* code, std::string* label) { return find(kSemFeatures, code, label); }
int LookupDegreeLabel(const char* code, std::string* label) { return find(kDegreeLabels, code, label); }
// The reverse lookup. Several labels stand in two rows and the first wins: "植物" gives "XPLA", not
// "PLA".
int LookupSemFeatureCode(const char* label, std::string* code) { return find(kSemFeatures, label, code, true); }

// Puts the gloss for a particle in *out, which must not be null. It returns 0 when *out was set,
// and -1 with *out untouched for a role other than 'A', 'S' or 'V'; caseSlot then prints the
// particle itself.
int GlossParticle(std::string* out, char role, const char* particle) {
  // For 'A' the particle is not looked at.
  if (role == 'A') {
    *out = "(形容詞)";
    return 0;
  }
  if (role != 'S' && role != 'V') return -1;
  // Unlisted particles and a null one both end in the fallback: role 'V' with "を" gives "…こと".
  if ((role == 'S' ? find(kSubjectParticleGlosses, particle, out) : find(kVerbParticleGlosses, particle, out)) < 0)
    *out = "…こと";
  return 0;
}
