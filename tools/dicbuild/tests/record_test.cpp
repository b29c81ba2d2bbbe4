#include <gtest/gtest.h>

#include <map>

#include "dicbuild/record.h"
#include "dicbuild/source.h"
#include "test_util.h"

namespace dicbuild {
namespace {

// Local ids handed out in order of first use, as a dictionary interns them.
struct Interner {
  std::map<std::pair<int, std::string>, int> ids;
  std::vector<std::pair<int, std::string>> names{{0, ""}};
  int get(int kind, const std::string& name) {
    auto it = ids.find({kind, name});
    if (it != ids.end()) return it->second;
    int id = static_cast<int>(names.size());
    ids[{kind, name}] = id;
    names.push_back({kind, name});
    return id;
  }
  ValueIds valueIds() {
    return {[this](Kind k, const std::string& n) { return get(static_cast<int>(k), n); },
            [this](Marker m, const std::string& n) { return get(static_cast<int>(m), n); }};
  }
};

TEST(RecordItems, SixBitGroupsWithTags) {
  std::string s;
  encodeItem(s, 5, 64);
  EXPECT_EQ(s, "\x45");
  s.clear();
  encodeItem(s, 100, 192);
  EXPECT_EQ(s, "\x24\xC1");
  s.clear();
  encodeItem(s, 64, 64);
  EXPECT_EQ(s, std::string("\x00\x41", 2));
  s.clear();
  encodeString(s, "abc");
  EXPECT_EQ(s, "\x83" "abc");
  s.clear();
  encodeItem(s, 0, 192);
  EXPECT_EQ(s, "\xC0");
}

// A reader written from the record layout and the way the analysis decodes a
// record into senses, case slots, translations and English words.
struct Decoded {
  std::string head, reading;
  std::vector<std::string> keys;
  std::string pos, infl, catcode, rendering;
  struct Word {
    int caseNo = 0;
    std::string text, epos, forms, count;
  };
  struct Slot {
    std::string pos, particle, feats;
    bool optional = false;
  };
  struct Sense {
    std::string feats;
    std::vector<Slot> slots;
    std::vector<std::vector<Word>> translations;
  };
  std::vector<Sense> senses;
};

class Reader {
 public:
  Reader(const std::string& rec, const Interner& in) : r_(rec), in_(in), cur_(static_cast<unsigned char>(rec[4])) {}
  // 101 value (name in `name`), 98 string, 105 number, 64 end.
  int next(unsigned long& n, std::string& name) {
    if (cur_ >= r_.size()) return 64;
    n = 0;
    int shift = 0;
    unsigned char b = 0;
    while (cur_ < r_.size()) {
      b = static_cast<unsigned char>(r_[cur_++]);
      if (shift < 32) n |= static_cast<unsigned long>(b & 63) << shift;
      shift += 6;
      if (b >= 64) break;
    }
    if (b >= 192) return 105;
    if (b >= 128) {
      name = r_.substr(cur_, n);
      cur_ += n;
      return 98;
    }
    name = n < in_.names.size() ? in_.names[n].second : "?";
    kind_ = n < in_.names.size() ? in_.names[n].first : -1;
    return 101;
  }
  int kind() const { return kind_; }
  std::string str(int at) const { return std::string(r_.c_str() + static_cast<unsigned char>(r_[at])); }

 private:
  const std::string& r_;
  const Interner& in_;
  size_t cur_;
  int kind_ = -1;
};

Decoded decode(const std::string& rec, const Interner& in) {
  Decoded d;
  Reader rd(rec, in);
  d.head = rd.str(8);
  if (rec[9]) d.reading = rd.str(9);
  for (int i = 10; i < 16 && rec[i]; ++i) d.keys.push_back(rd.str(i));
  d.pos = in.names[static_cast<unsigned char>(rec[5])].second;
  d.infl = in.names[static_cast<unsigned char>(rec[6])].second;
  unsigned long n;
  std::string v;
  int t;
  while ((t = rd.next(n, v)) != 64) {
    if (t != 101) continue;
    if (rd.kind() == 42) {
      d.catcode = v;
      while ((t = rd.next(n, v)) != 64)
        if (t == 98) d.rendering = v;
      break;
    }
    if (v != "pattern_begin") continue;
    Decoded::Sense s;
    while ((t = rd.next(n, v)) != 64 && !(t == 101 && v == "pattern_end")) {
      if (t != 101) continue;
      if (rd.kind() == 9) s.feats += (s.feats.empty() ? "" : ",") + v;
      if (v == "jkaku_begin") {
        Decoded::Slot c;
        while ((t = rd.next(n, v)) != 64 && !(t == 101 && v == "jkaku_end")) {
          if (rd.kind() == 4) c.pos = v;
          else if (rd.kind() == 19) c.particle = v;
          else if (rd.kind() == 22) c.optional = true;
          else if (rd.kind() == 9) c.feats += (c.feats.empty() ? "" : ",") + v;
        }
        s.slots.push_back(c);
      }
      if (v == "yaku_begin") {
        std::vector<Decoded::Word> words;
        while ((t = rd.next(n, v)) != 64 && !(t == 101 && v == "yaku_end")) {
          if (!(t == 101 && v == "ekaku_begin")) continue;
          Decoded::Word w;
          bool info = false;
          while ((t = rd.next(n, v)) != 64 && !(t == 101 && v == "ekaku_end")) {
            if (t != 101) continue;
            int k = rd.kind();
            if (k == 23 && rd.next(n, v) == 105) w.caseNo = static_cast<int>(n);
            else if (k == 24 && rd.next(n, v) == 98) {
              w.text = v;
              info = true;
            } else if (info && k == 45 && rd.next(n, v) == 98) w.forms = v;
            else if (info && k == 25) w.epos = v;
            else if (info && k == 30) w.count = v;
          }
          words.push_back(w);
        }
        s.translations.push_back(words);
      }
    }
    d.senses.push_back(s);
  }
  return d;
}

Entry parse(const char8_t* text) {
  Entry e;
  bool isEntry = false;
  ParseError err;
  EXPECT_TRUE(parseSourceLine(reinterpret_cast<const char*>(text), "r.src", 1, e, isEntry, err)) << err.text();
  return e;
}

std::string wordsText(const std::vector<Decoded::Word>& ws) {
  std::string s;
  for (const auto& w : ws) {
    s += s.empty() ? "" : " ";
    if (w.text.empty()) s += "[" + std::to_string(w.caseNo) + "]";
    else s += u8(w.text) + "/" + u8(w.epos) + (w.count.empty() ? "" : "/" + u8(w.count));
  }
  return s;
}

TEST(Record, VerbCarriesSlotsAndItsEnglishInOrder) {
  Entry e = parse(u8"読む よむ 動詞/マ行五段 +よむ +讀む : @が:名詞:HUM @を:名詞:CON = $1 read/E_V/forms=read,read,reading,reads $2");
  Interner in;
  std::string rec, err;
  ASSERT_TRUE(encodeRecord(e, in.valueIds(), rec, err)) << err;
  EXPECT_EQ(static_cast<unsigned char>(rec[8]), 16);
  EXPECT_EQ(static_cast<size_t>(static_cast<unsigned char>(rec[2]) | (static_cast<unsigned char>(rec[3]) << 8)), rec.size());
  EXPECT_EQ(rec[7], 0);
  Decoded d = decode(rec, in);
  EXPECT_EQ(d.head, "読");  // the stem
  EXPECT_EQ(d.reading, "よ");
  EXPECT_EQ(d.keys, (std::vector<std::string>{"よ", "讀"}));
  EXPECT_EQ(d.pos, "動詞");
  EXPECT_EQ(d.infl, "マ行五段");
  ASSERT_EQ(d.senses.size(), 1u);
  ASSERT_EQ(d.senses[0].slots.size(), 2u);
  EXPECT_EQ(d.senses[0].slots[0].particle, "が");
  EXPECT_EQ(d.senses[0].slots[0].pos, "名詞");
  EXPECT_EQ(d.senses[0].slots[0].feats, "人間");
  EXPECT_EQ(d.senses[0].slots[1].particle, "を");
  ASSERT_EQ(d.senses[0].translations.size(), 1u);
  EXPECT_EQ(wordsText(d.senses[0].translations[0]), "[1] read/" + u8("英動詞") + " [2]");
  EXPECT_EQ(d.senses[0].translations[0][1].forms, "\tread\tread\treading\treads");
}

TEST(Record, AdjectiveNounCategoryAndTemplateShapes) {
  struct Case {
    const char8_t* line;
    const char8_t* words;  // first translation of the first sense
    const char8_t* feats;
  };
  const Case cases[] = {
      {u8"美しい うつくしい 形容詞/形容詞型 : @が:名詞 = $1 be/E_V beautiful/E_A", u8"[1] be/英動詞 beautiful/英形容詞", u8""},
      {u8"本 ほん 名詞 feat=CON : = book/E_N/C", u8"book/英名詞/可算", u8"具体物"},
      {u8"駅 えき 名詞 : feat=POI = station/E_N/C/de=at", u8"station/英名詞/可算", u8"点"},
      {u8"__unknown_v - 動詞 : @が:名詞 @を:名詞 = $1 unknown/E_V $2", u8"[1] unknown/英動詞 [2]", u8""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(reinterpret_cast<const char*>(c.line));
    Interner in;
    std::string rec, err;
    ASSERT_TRUE(encodeRecord(parse(c.line), in.valueIds(), rec, err)) << err;
    Decoded d = decode(rec, in);
    ASSERT_EQ(d.senses.size(), 1u);
    EXPECT_EQ(wordsText(d.senses[0].translations.at(0)), reinterpret_cast<const char*>(c.words));
    EXPECT_EQ(u8(d.senses[0].feats), reinterpret_cast<const char*>(c.feats));
  }
  Interner in;
  std::string rec, err;
  ASSERT_TRUE(encodeRecord(parse(u8"神奈川 かながわ 名詞 cat=CAT_KEN : = Kanagawa"), in.valueIds(), rec, err)) << err;
  Decoded d = decode(rec, in);
  EXPECT_EQ(d.catcode, "CAT_県");
  EXPECT_EQ(d.rendering, "Kanagawa");
  EXPECT_TRUE(d.senses.empty());
}

TEST(Record, UnknownValueIsAnError) {
  Interner in;
  ValueIds ids = in.valueIds();
  ids.value = [&](Kind k, const std::string& n) { return k == Kind::Feat ? -1 : in.get(static_cast<int>(k), n); };
  std::string rec, err;
  EXPECT_FALSE(encodeRecord(parse(u8"本 ほん 名詞 : feat=CON = book"), ids, rec, err));
  EXPECT_NE(err.find("no FEAT value"), std::string::npos) << err;
}

// Every entry of the base vocabulary encodes and decodes to its own shape.
TEST(Record, BaseVocabularyRoundTrips) {
  std::vector<Entry> entries;
  ParseError perr;
  ASSERT_TRUE(parseSourceFile(test::sourceDir() + "/data/base.src", entries, perr)) << perr.text();
  Interner in;
  for (const Entry& e : entries) {
    std::string rec, err;
    ASSERT_TRUE(encodeRecord(e, in.valueIds(), rec, err)) << err;
    EXPECT_LT(rec.size(), 1024u);
    Decoded d = decode(rec, in);
    EXPECT_EQ(d.head, stemOf(e.head, e.ending));
    if (!e.catcode.empty()) {
      EXPECT_EQ(d.catcode, e.catcode);
      continue;
    }
    ASSERT_EQ(d.senses.size(), e.senses.size()) << u8(e.head);
    for (size_t i = 0; i < e.senses.size(); ++i) {
      ASSERT_EQ(d.senses[i].slots.size(), e.senses[i].slots.size());
      ASSERT_EQ(d.senses[i].translations.size(), e.senses[i].translations.size());
      for (size_t j = 0; j < e.senses[i].translations.size(); ++j) {
        const auto& ws = e.senses[i].translations[j].words;
        ASSERT_EQ(d.senses[i].translations[j].size(), ws.size());
        for (size_t k = 0; k < ws.size(); ++k) {
          EXPECT_EQ(d.senses[i].translations[j][k].caseNo, ws[k].caseNo);
          EXPECT_EQ(d.senses[i].translations[j][k].text, ws[k].text);
        }
      }
    }
  }
  EXPECT_LT(in.names.size(), 2048u);  // a dictionary holds at most 2047 local ids
}

}  // namespace
}  // namespace dicbuild
