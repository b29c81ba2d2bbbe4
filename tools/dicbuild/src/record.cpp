#include "dicbuild/record.h"

#include <stdexcept>

#include "dicbuild/textconv.h"

namespace dicbuild {
namespace {

struct Fail {
  std::string message;
};

class Writer {
 public:
  Writer(const ValueIds& ids, std::string& out) : ids_(ids), out_(out) {}
  void value(Kind k, const std::string& name) {
    if (name.empty()) return;
    int id = ids_.value(k, name);
    if (id < 1) throw Fail{std::string("no ") + kindName(k) + " value " + u8(name) + " in the vocabulary"};
    encodeItem(out_, static_cast<unsigned long>(id), 64);
  }
  void values(Kind k, const std::vector<std::string>& names) {
    for (const std::string& n : names) value(k, n);
  }
  void marker(Marker m, const char* name) {
    int id = ids_.marker(m, name);
    if (id < 1) throw Fail{std::string("no value ") + name + " in the vocabulary"};
    encodeItem(out_, static_cast<unsigned long>(id), 64);
  }
  void number(unsigned long n) { encodeItem(out_, n, 192); }
  void string(const std::string& s) { encodeString(out_, s); }

 private:
  const ValueIds& ids_;
  std::string& out_;
};

void groupAttributes(Writer& w, const Entry& e) {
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
void senseAttributes(Writer& w, const Attributes& s, const Attributes& g) {
  auto pick = [](const std::string& a, const std::string& b) -> const std::string& { return a.empty() ? b : a; };
  w.values(Kind::Feat, s.feat.empty() ? g.feat : s.feat);
  w.value(Kind::NounType, pick(s.nounType, g.nounType));
  w.value(Kind::Person, pick(s.person, g.person));
  w.value(Kind::Sex, pick(s.sex, g.sex));
  if (s.unmodified || g.unmodified) w.value(Kind::Unmodified, "非被修飾");
  w.value(Kind::Jaat, pick(s.jaat, g.jaat));
  w.value(Kind::Mpos, pick(s.mpos, g.mpos));
  w.value(Kind::Fneg, pick(s.fneg, g.fneg));
  w.value(Kind::Tense, pick(s.tense, g.tense));
  long jspec = s.jspec >= 0 ? s.jspec : g.jspec;
  if (jspec >= 0) {
    w.marker(Marker::Jspec, "JSPEC");
    w.number(static_cast<unsigned long>(jspec));
  }
}

void englishWord(Writer& w, const EnglishWord& x) {
  w.marker(Marker::Ekaku, "ekaku_begin");
  w.marker(Marker::CaseNo, "CASENO");
  w.number(static_cast<unsigned long>(x.caseNo));
  if (x.hasText) {
    w.marker(Marker::Eword, "EWORD");
    w.string(x.text);
    // Attributes follow the text: the analysis drops those met before it.
    w.value(Kind::Epos, x.epos);
    if (x.an) w.marker(Marker::An, "AN");
    if (x.inflects) w.marker(Marker::Eisinflex, "EISINFLEX");
    if (!x.forms.empty()) {
      std::string f;
      for (const std::string& s : x.forms) f += "\t" + s;
      w.marker(Marker::Einfl, "EINFL");
      w.string(f);
    }
    if (x.hasDe) {
      w.marker(Marker::De, "DE");
      w.string(x.de);
    }
    if (x.hasNi) {
      w.marker(Marker::Ni, "NI");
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
  w.marker(Marker::Ekaku, "ekaku_end");
}

}  // namespace

void encodeItem(std::string& out, unsigned long n, int tag) {
  out += static_cast<char>(n & 63);
  while (n >= 64) {
    n >>= 6;
    out += static_cast<char>(n & 63);
  }
  out.back() = static_cast<char>(static_cast<unsigned char>(out.back()) | tag);
}

void encodeString(std::string& out, const std::string& bytes) {
  encodeItem(out, bytes.size(), 128);
  out += bytes;
}

bool encodeRecord(const Entry& e, const ValueIds& ids, std::string& out, std::string& err) {
  out.assign(kStringsStart, '\0');
  try {
    int pos = ids.value(Kind::Pos, e.pos), infl = ids.value(Kind::Infl, e.infl);
    if (pos < 1 || pos > 255 || infl < 1 || infl > 255) throw Fail{"part of speech or inflection type without a one-byte local id"};
    out[5] = static_cast<char>(pos);
    out[6] = static_cast<char>(infl);
    auto put = [&](int slot, const std::string& dictForm) {
      if (out.size() > 255) throw Fail{"strings begin beyond byte 255"};
      out[slot] = static_cast<char>(out.size());
      out += stemOf(dictForm, e.ending);
      out += '\0';
    };
    put(8, e.head);
    if (!e.reading.empty()) put(9, e.reading);
    if (e.keys.size() > static_cast<size_t>(kMaxExtraKeys)) throw Fail{"more than 6 extra keys"};
    for (size_t i = 0; i < e.keys.size(); ++i) put(10 + static_cast<int>(i), e.keys[i]);
    if (keyAreaEnd(e) > kKeyAreaEnd) throw Fail{"keys end beyond the first 128 bytes"};
    if (out.size() > 255) throw Fail{"value stream begins beyond byte 255"};
    out[4] = static_cast<char>(out.size());

    Writer w(ids, out);
    if (!e.catcode.empty()) {
      w.value(Kind::Catcode, e.catcode);
      w.marker(Marker::Eword, "EWORD");
      w.string(e.senses.at(0).translations.at(0).words.at(0).text);
    } else {
      groupAttributes(w, e);
      w.marker(Marker::Pattern, "pattern_no");
      w.number(e.senses.size());
      for (const Sense& s : e.senses) {
        w.marker(Marker::Pattern, "pattern_begin");
        senseAttributes(w, s.attr, e.attr);
        w.values(Kind::Rinfo, s.rinfo);
        if (!s.slots.empty()) {
          w.marker(Marker::Jkaku, "jkaku_no");
          w.number(s.slots.size());
          for (const CaseSlot& c : s.slots) {
            w.marker(Marker::Jkaku, "jkaku_begin");
            w.value(Kind::Pos, c.pos);
            w.value(Kind::Case, c.particle);
            if (c.optional) w.marker(Marker::Ninikaku, "NINIKAKU");
            w.values(Kind::Feat, c.feat);
            w.values(Kind::Rinfo, c.rinfo);
            w.marker(Marker::Jkaku, "jkaku_end");
          }
        }
        w.marker(Marker::Yaku, "yaku_no");
        w.number(s.translations.size());
        for (const Translation& t : s.translations) {
          w.marker(Marker::Yaku, "yaku_begin");
          w.values(Kind::Rinfo, t.rinfo);
          w.marker(Marker::Ekaku, "ekaku_no");
          w.number(t.words.size());
          for (const EnglishWord& x : t.words) englishWord(w, x);
          w.marker(Marker::Yaku, "yaku_end");
        }
        w.marker(Marker::Pattern, "pattern_end");
      }
    }
  } catch (const Fail& f) {
    err = u8(e.head) + ": " + f.message;
    return false;
  } catch (const std::out_of_range&) {
    err = u8(e.head) + ": a category-coded word without its English rendering";
    return false;
  }
  if (out.size() > 32767) {
    err = u8(e.head) + ": record longer than 32767 bytes";
    return false;
  }
  out[0] = out[2] = static_cast<char>(out.size() & 0xFF);
  out[1] = out[3] = static_cast<char>((out.size() >> 8) & 0xFF);
  return true;
}

}  // namespace dicbuild
