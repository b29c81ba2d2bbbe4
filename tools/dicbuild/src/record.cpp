/*
 * Turns a parsed dictionary entry into the item list of one binary record. recordSpec checks the
 * entry against the vocabulary and the key window, then groupAttributes and senses push tagged
 * items through Items, which resolves names to value numbers with globalValueId. A name the
 * vocabulary lacks throws a Fail, which recordSpec catches and turns into an error text headed by
 * the head word. encodeRecord hands the finished spec to recBuild and copies out the bytes;
 * recordEntries separately derives further entries for the stems an inflection type implies.
 */
#include "dicbuild/record.h"

#include <map>
#include <utility>

#include "dicbuild/textconv.h"
#include "dicbuild/vocab.h"
#include "engine/val.h"

namespace dicbuild {
namespace {

// Kinds of the structural markers of the value stream (named by code name).
enum MarkerKind : int {
  // These numbers go to globalValueId as kinds, where they index kValueKinds, so they have to stay
  // in step with that table.
  kNinikaku = 22, kCaseNo = 23, kEword = 24, kEisinflex = 26, kAn = 29, kDe = 32, kNi = 33,
  kPattern = 38, kYaku = 39, kJkaku = 40, kEkaku = 41, kJspec = 43, kEinfl = 45,
};

struct Fail {
  std::string message;
};

class Items {
 public:
  explicit Items(std::vector<RecItem>& out) : out_(out) {}
  void value(Kind k, const std::string& name) {
    // An unset attribute is an empty name, which lets callers pass optional fields without testing
    // them first.
    if (name.empty()) return;
    id(static_cast<int>(k), name, kindName(k));
  }
  void values(Kind k, const std::vector<std::string>& names) {
    for (const std::string& n : names) value(k, n);
  }
  // The null label makes id report the name as it stands, without a kind and without the u8
  // conversion that vocabulary names get.
  void marker(int kind, const char* name) { id(kind, name, nullptr); }
  void number(unsigned long n) { out_.push_back({VAL_TAG_NUMBER, static_cast<unsigned>(n), {}}); }
  void string(const std::string& s) { out_.push_back({VAL_TAG_STRING, 0, s}); }

 private:
  void id(int kind, const std::string& name, const char* kindLabel) {
    int g = globalValueId(kind, name);
    if (g < 1) {
      if (kindLabel) throw Fail{std::string("no ") + kindLabel + " value " + u8(name) + " in the vocabulary"};
      throw Fail{"no value " + name + " in the vocabulary"};
    }
    out_.push_back({VAL_TAG_VALUE, static_cast<unsigned>(g), {}});
  }
  std::vector<RecItem>& out_;
};

// For other parts of speech nothing is written at group level; their group attributes reach the
// record as the fallbacks in senseAttributes.
void groupAttributes(Items& w, const Entry& e) {
  if (e.pos == vn::Noun) {
    w.values(Kind::Feat, e.attr.feat);
    w.value(Kind::Person, e.attr.person);
    w.value(Kind::Sex, e.attr.sex);
    w.value(Kind::NounType, e.attr.nounType);
  } else if (e.pos == vn::Adverb) {
    w.values(Kind::Feat, e.attr.feat);
    w.value(Kind::Mpos, e.attr.mpos);
    w.value(Kind::Fneg, e.attr.fneg);
    w.value(Kind::Tense, e.attr.tense);
  }
}

// A sense's attributes; what the sense leaves unset comes from the group.
void senseAttributes(Items& w, const Attributes& s, const Attributes& g) {
  auto pick = [](const std::string& a, const std::string& b) -> const std::string& { return a.empty() ? b : a; };
  // The category list is replaced as a whole, not merged: with A,B on the group and C on the
  // sense, C alone is written.
  w.values(Kind::Feat, s.feat.empty() ? g.feat : s.feat);
  w.value(Kind::NounType, pick(s.nounType, g.nounType));
  w.value(Kind::Person, pick(s.person, g.person));
  w.value(Kind::Sex, pick(s.sex, g.sex));
  // A flag has no unset state, so either level can turn it on and a sense cannot cancel the
  // group's.
  if (s.unmodified || g.unmodified) w.value(Kind::Unmodified, "非被修飾");
  w.value(Kind::Jaat, pick(s.jaat, g.jaat));
  w.value(Kind::Mpos, pick(s.mpos, g.mpos));
  w.value(Kind::Fneg, pick(s.fneg, g.fneg));
  w.value(Kind::Tense, pick(s.tense, g.tense));
  // A negative number means unset; 0 is a real value and is written.
  long jspec = s.jspec >= 0 ? s.jspec : g.jspec;
  if (jspec >= 0) {
    w.marker(kJspec, "JSPEC");
    w.number(static_cast<unsigned long>(jspec));
  }
}

// A word without text refers to a case slot: between its begin and end markers it gets just the
// slot number and the generation codes.
void englishWord(Items& w, const EnglishWord& x) {
  w.marker(kEkaku, "ekaku_begin");
  w.marker(kCaseNo, "CASENO");
  w.number(static_cast<unsigned long>(x.caseNo));
  if (x.hasText) {
    w.marker(kEword, "EWORD");
    w.string(x.text);
    // Attributes follow the text: the analysis drops those met before it.
    w.value(Kind::Epos, x.epos);
    if (x.an) w.marker(kAn, "AN");
    if (x.inflects) w.marker(kEisinflex, "EISINFLEX");
    if (!x.forms.empty()) {
      std::string f;
      // Each form has a tab in front, so an empty form still holds its place: "" and "gone" give
      // two tabs followed by gone.
      for (const std::string& s : x.forms) f += "\t" + s;
      w.marker(kEinfl, "EINFL");
      w.string(f);
    }
    if (x.hasDe) {
      w.marker(kDe, "DE");
      w.string(x.de);
    }
    if (x.hasNi) {
      w.marker(kNi, "NI");
      w.string(x.ni);
    }
    w.value(Kind::Count, x.count);
    w.value(Kind::Number, x.number);
    w.value(Kind::Indefinite, x.indefinite);
    w.value(Kind::Definite, x.definite);
    w.value(Kind::Usage, x.usage);
    w.value(Kind::Aloc, x.aloc);
    w.value(Kind::Dloc, x.dloc);
  }
  w.values(Kind::Ginfo, x.ginfo);
  w.marker(kEkaku, "ekaku_end");
}

void senses(Items& w, const Entry& e) {
  w.marker(kPattern, "pattern_no");
  // Counts come before the blocks they count, here and for slots, translations and words, so the
  // number written must equal the blocks that follow.
  w.number(e.senses.size());
  for (const Sense& s : e.senses) {
    w.marker(kPattern, "pattern_begin");
    senseAttributes(w, s.attr, e.attr);
    w.values(Kind::Rinfo, s.rinfo);
    if (!s.slots.empty()) {
      w.marker(kJkaku, "jkaku_no");
      w.number(s.slots.size());
      for (const CaseSlot& c : s.slots) {
        w.marker(kJkaku, "jkaku_begin");
        w.value(Kind::Pos, c.pos);
        w.value(Kind::Case, c.particle);
        if (c.optional) w.marker(kNinikaku, "NINIKAKU");
        w.values(Kind::Feat, c.feat);
        w.values(Kind::Rinfo, c.rinfo);
        w.marker(kJkaku, "jkaku_end");
      }
    }
    w.marker(kYaku, "yaku_no");
    w.number(s.translations.size());
    for (const Translation& t : s.translations) {
      w.marker(kYaku, "yaku_begin");
      w.values(Kind::Rinfo, t.rinfo);
      w.marker(kEkaku, "ekaku_no");
      w.number(t.words.size());
      for (const EnglishWord& x : t.words) englishWord(w, x);
      w.marker(kYaku, "yaku_end");
    }
    w.marker(kPattern, "pattern_end");
  }
}

}  // namespace

int globalValueId(int kind, std::string_view name) {
  // Kind is used as an index into kValueKinds below, so it is bounded first.
  if (kind < 1 || kind >= kValueKindCount || name.empty()) return -1;
  static std::map<std::pair<int, std::string>, int> cache;
  auto key = std::make_pair(kind, std::string(name));
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  int found = -1;
  const ValueKind& k = kValueKinds[kind];
  for (int i = k.first; i < k.first + k.count && i < kValueCount && found < 0; ++i) {
    const ValueDef& d = kValueDefs[i];
    // A value answers to its Japanese name or its code name, and the first match in the kind's
    // range wins.
    if (d.kind == kind && (name == d.jname || name == d.cname)) found = d.id;
  }
  // Misses are stored as -1 too, so an unknown name costs one scan of the table however often it
  // is asked for.
  cache.emplace(std::move(key), found);
  return found;
}

bool recordSpec(const Entry& e, RecSpec& spec, std::string& err) {
  spec = RecSpec{};
  try {
    int pos = globalValueId(VAL_KIND_POS, e.pos);
    // An empty type counts as "no inflection" and needs no lookup by name.
    int type = e.infl.empty() ? VAL_IT_NONE : globalValueId(VAL_KIND_IT, e.infl);
    if (pos < 1) throw Fail{"no POS value " + u8(e.pos) + " in the vocabulary"};
    if (type < 1) throw Fail{"no IT value " + u8(e.infl) + " in the vocabulary"};
    spec.pos = pos;
    spec.type = type;
    spec.head = stemOf(e.head, e.ending);
    if (spec.head.empty()) throw Fail{"the head word has no stem"};
    // A spelling that is all inflection ending (くる) has no stem to index.
    if (!e.reading.empty()) spec.reading = stemOf(e.reading, e.ending);
    // The limit applies to the keys as listed, before those with an empty stem are dropped below.
    if (e.keys.size() > static_cast<size_t>(kRecMaxExtraKeys)) throw Fail{"more than 6 extra keys"};
    // Tracks where the last key would end, counting one terminator per string: a four-byte stem
    // takes five bytes.
    size_t end = kRecHeadSize + spec.head.size() + 1;
    for (const std::string& k : e.keys) {
      std::string stem = stemOf(k, e.ending);
      if (!stem.empty()) spec.extraKeys.push_back(stem);
      if (!stem.empty()) end += stem.size() + 1;
    }
    if (end > static_cast<size_t>(kRecKeyWindow)) throw Fail{"keys beyond the first 128 bytes"};
    // Every string must end within the key window; the reading is not
    // indexed, so a long word keeps its keys and loses its reading.
    if (!spec.reading.empty() && end + spec.reading.size() + 1 > static_cast<size_t>(kRecKeyWindow))
      spec.reading.clear();
    Items w(spec.items);
    // A category-coded entry is written short: the code and the text of its first English word,
    // without attributes, slots or further senses.
    if (!e.catcode.empty()) {
      if (e.senses.empty() || e.senses[0].translations.empty() || e.senses[0].translations[0].words.empty())
        throw Fail{"a category-coded word without its English rendering"};
      w.value(Kind::Catcode, e.catcode);
      w.marker(kEword, "EWORD");
      w.string(e.senses[0].translations[0].words[0].text);
    } else {
      groupAttributes(w, e);
      senses(w, e);
    }
  } catch (const Fail& f) {
    // The spec may be half filled at this point, so callers must not use it after a false return.
    err = u8(e.head) + ": " + f.message;
    return false;
  }
  return true;
}

std::vector<Entry> recordEntries(const Entry& e) {
  std::vector<Entry> out{e};
  // The inflection ending as it is spelled in the head word; it is put back behind each implied
  // stem to give that stem a dictionary form.
  const std::string tail = e.head.substr(stemOf(e.head, e.ending).size());
  for (const std::string& stem : impliedStems(e.pos, e.infl)) {
    if (stem == stemOf(e.head, e.ending)) continue;
    Entry one = e;
    one.head = stem + tail;
    // The derived spelling serves as its own reading, and the extra keys are cleared so that they
    // stay with the first entry alone.
    if (!one.reading.empty()) one.reading = one.head;
    one.keys.clear();
    out.push_back(std::move(one));
  }
  return out;
}

bool encodeRecord(DicContext* context, const Entry& e, std::vector<unsigned char>& out, std::string& err) {
  RecSpec spec;
  if (!recordSpec(e, spec, err)) return false;
  // Room for the largest record a file holds (used lengths are 16-bit), kept
  // between calls: a build writes hundreds of thousands of records.
  static std::vector<unsigned char> room(0xFFFE);
  int used = recBuild(context, spec, room.data(), static_cast<int>(room.size()));
  if (used < 0) {
    err = u8(e.head) + ": the record cannot be written (more local values than a dictionary numbers, "
          "or longer than 65534 bytes)";
    out.clear();
    return false;
  }
  // The room is reused by the next call, so the used bytes are copied out, replacing whatever the
  // caller's vector held.
  out.assign(room.begin(), room.begin() + used);
  return true;
}

}  // namespace dicbuild
