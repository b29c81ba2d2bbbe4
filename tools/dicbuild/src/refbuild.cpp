// The reference dictionaries from EDICT (see refbuild.h).
#include "dicbuild/refbuild.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "dict/refdic.h"
#include "dicbuild/atomic_file.h"
#include "dicbuild/textconv.h"
#include "platform/fs.h"

namespace dicbuild {

namespace {

// Touches A to Z alone and ignores the locale, so other bytes pass through unchanged.
std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Brings a lemma into the form WordNet's index files use: "Ice cream" becomes "ice_cream".
std::string underscored(std::string s) {
  std::replace(s.begin(), s.end(), ' ', '_');
  return lowerAscii(s);
}

// Matches by prefix, so "v" covers v1, v5k and vs, and "adj" covers adj-i and adj-na. A short
// prefix also takes in longer tags that merely begin with it.
bool hasTag(const std::vector<std::string>& tags, const char* prefix) {
  for (const std::string& t : tags)
    if (t.rfind(prefix, 0) == 0) return true;
  return false;
}

// Output is written under this name first and moved to the real one at the commit, so a failed
// build leaves the existing dictionary in place.
std::string partBase(const std::string& base) { return base + ".part"; }

}  // namespace

// ---- WordNet sense counts ----

void WordNetSenses::addIndex(int pos, const std::string& text) {
  // An index line starts with the lemma, a part-of-speech letter and the number of senses. The
  // letter is read just to get past it, because pos already says which file this is; lines that do
  // not parse are ignored.
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ' ') continue;  // the licence header
    std::istringstream f(line);
    std::string lemma, p;
    int count = 0;
    if (f >> lemma >> p >> count) lemmas_[lemma][static_cast<std::size_t>(pos)] = count;
  }
}

bool WordNetSenses::load(const std::string& dir, std::string& err) {
  // The order defines the part-of-speech numbers used in the rest of the code: 0 noun, 1 verb, 2
  // adjective, 3 adverb. englishHeadOf and posLabel add 4 for anything else.
  const char* files[4] = {"index.noun", "index.verb", "index.adj", "index.adv"};
  for (int p = 0; p < 4; ++p) {
    std::optional<std::string> text = plat::readFile(dir + "/" + files[p]);
    if (!text) {
      err = dir + "/" + files[p] + ": cannot be read";
      return false;
    }
    addIndex(p, *text);
  }
  return true;
}

int WordNetSenses::senses(const std::string& lemma, int pos) const {
  auto it = lemmas_.find(underscored(lemma));
  // An unknown lemma and a pos outside 0 to 3 both give 0, so callers may pass 4 ("other") without
  // a test.
  return it == lemmas_.end() || pos < 0 || pos > 3 ? 0 : it->second[static_cast<std::size_t>(pos)];
}

int WordNetSenses::totalSenses(const std::string& lemma) const {
  auto it = lemmas_.find(underscored(lemma));
  if (it == lemmas_.end()) return 0;
  return it->second[0] + it->second[1] + it->second[2] + it->second[3];
}

// ---- reports ----

std::string RefBuildReport::text(const std::string& name) const {
  char b[256];
  std::snprintf(b, sizeof b, "%s: %ld records, %ld keys, %ld headwords (from %ld lines)\n", name.c_str(), records, keys,
                headwords, lines);
  std::string s = b;
  for (const auto& [why, n] : skipped) s += "  skipped: " + std::to_string(n) + " " + why + "\n";
  return s;
}

bool readEdictLines(const std::string& path, std::vector<std::string>& lines, std::string& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = path + ": cannot be read";
    return false;
  }
  std::string line, utf8;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The empty string keeps the line's place, so indexes into the vector still follow the file's
    // line order.
    if (!eucjpToUtf8(line, utf8)) utf8.clear();  // counted as a bad line by the builders
    lines.push_back(utf8);
  }
  // Lines are appended, so the emptiness test tells something about this file only if the caller
  // passed an empty vector.
  if (in.bad() || lines.empty()) {
    err = path + ": holds no EDICT lines";
    return false;
  }
  return true;
}

// ---- English headwords ----

EnglishHead englishHeadOf(const std::string& gloss, const std::vector<std::string>& posTags,
                          const WordNetSenses& wn) {
  // Returned with an empty head wherever the gloss does not qualify; callers test head before
  // using pos.
  EnglishHead h;
  std::string g = cleanGloss(gloss);
  int pos = 4;
  // The order of the tests decides for mixed tags: a word tagged both n and vs is taken as a verb
  // first, and the "to" test below can then correct it.
  if (hasTag(posTags, "v")) pos = 1;
  else if (hasTag(posTags, "adj")) pos = 2;
  else if (hasTag(posTags, "adv")) pos = 3;
  else if (hasTag(posTags, "n") || hasTag(posTags, "pn") || hasTag(posTags, "num") || hasTag(posTags, "ctr")) pos = 0;
  // A leading "to" outranks the tags: "to eat" gives the head "eat" with pos 1 even if the sense
  // is not tagged as a verb.
  if (g.rfind("to ", 0) == 0) {
    g = g.substr(3);
    pos = 1;
  } else if (pos == 1) {
    pos = wn.senses(g, 2) ? 2 : 4;  // a verb gloss without "to": 使用できる "available"
  }
  // Also catches a gloss of which nothing remains once "to " is cut off.
  if (g.empty() || g.size() > 60) return h;
  bool word = true, phrase = false;
  for (char c : g) {
    unsigned char u = static_cast<unsigned char>(c);
    // The head becomes a key for the English collation, so a single non-ASCII byte rejects the
    // gloss.
    if (u >= 0x80) return h;
    if (c == ' ') phrase = true;
    else if (!std::isalnum(u) && c != '-' && c != '\'' && c != '.') word = false;
  }
  if (!word) return h;
  // "ice cream" passes if WordNet lists it, while a descriptive gloss such as "person who eats a
  // lot" is turned away.
  if (phrase && !wn.knows(g)) return h;  // phrases only as WordNet's own lemmas
  h.head = g;
  h.pos = pos;
  return h;
}

// ---- waei and eiwa ----

namespace {

// One record to write and the keys that reach it.
struct Rec {
  std::string data;  // plain record
  bool common = false;
  // Position in the source, used to break ties between records under one headword.
  long order = 0;
};
struct Key {
  std::string text;  // key without NUL (English: with its homograph marker)
  // An index into the record list passed to writeRefDic along with the keys; several keys may
  // share one record.
  std::size_t rec = 0;
};

using Compare = int (*)(const char*, const char*);

// Sorts the keys by the dictionary's collation, merges equal keys into one
// headword of at most 255 records and writes everything through CRefDic.
bool writeRefDic(dict::CRefDic& d, const std::string& base, const std::string& title, std::uint32_t stamp,
                 const std::vector<Rec>& recs, std::vector<Key>& keys, Compare cmp, RefBuildReport& rep,
                 std::string& err, StagedFiles& staged, const char* indexExt, const char* dataExt) {
  // Equal keys have to be adjacent for the grouping below. Within a group, common words come first
  // and then source order, which also decides what is lost when a group is too long.
  std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    int c = cmp(a.text.c_str(), b.text.c_str());
    if (c != 0) return c < 0;
    if (recs[a.rec].common != recs[b.rec].common) return recs[a.rec].common;
    return recs[a.rec].order < recs[b.rec].order;
  });
  std::string part = partBase(base);
  if (d.Open(part, dict::CRefDic::kCreate) != 0) {
    err = base + ": cannot be created";
    return false;
  }
  // The files are just registered here. The caller commits once both dictionaries are complete, so
  // a failure in the second does not replace the first.
  staged.files.push_back({part + indexExt, base + indexExt});
  staged.files.push_back({part + dataExt, base + dataExt});
  std::size_t headwords = 0;
  for (std::size_t i = 0; i < keys.size();) {
    // Grouping uses the same comparison as the sort, so spellings that differ in bytes but collate
    // equal share one headword.
    std::size_t j = i + 1;
    while (j < keys.size() && cmp(keys[i].text.c_str(), keys[j].text.c_str()) == 0) ++j;
    std::size_t n = j - i;
    // With 300 records under a headword, the 45 sorted last are dropped and counted in the report.
    if (n > 255) {
      rep.skipped["records past 255 under one headword"] += static_cast<long>(n - 255);
      n = 255;
    }
    // The first record carries the count; the others go in last first, so
    // that they read back in order behind it.
    auto add = [&](std::size_t k, int count) {
      int r = d.AddRecord(keys[k].text, count, recs[keys[k].rec].data);
      if (r != 0) {
        err = base + ": record not written (" + std::to_string(r) + ")";
        return false;
      }
      ++rep.keys;
      return true;
    };
    if (!add(i, static_cast<int>(n))) return false;
    // For a group of three starting at i the calls run i, i+2, i+1; the count 0 marks a record
    // that follows another.
    for (std::size_t k = i + n - 1; k > i; --k)
      if (!add(k, 0)) return false;
    ++headwords;
    i = j;
  }
  rep.headwords = static_cast<long>(headwords);
  // The totals are known only after the last record, so the header is set just before Close.
  d.SetHeader(title, 1, 0, static_cast<std::uint32_t>(rep.keys), static_cast<std::uint32_t>(headwords), stamp);
  if (d.Close() != 0) {
    err = base + ": cannot be written";
    return false;
  }
  return true;
}

// Sets ok to false on failure but never back to true, so a caller can convert many strings and
// test the flag once.
std::string sjisOf(const std::string& utf8, bool& ok) {
  std::string s;
  if (!utf8ToSjis(utf8, s)) ok = false;
  return s;
}

const char* posLabel(int pos) {
  // These labels enter the records without passing through sjisOf, so they have to be compiled to
  // the same Shift-JIS bytes as the converted fields.
  static const char* const labels[5] = {"【名詞】", "【動詞】", "【形容詞】", "【副詞】", "【その他】"};
  return labels[pos < 0 || pos > 4 ? 4 : pos];
}

struct JaWord {
  std::string text;  // "食べる《たべる》 to eat" (Shift-JIS)
  std::string ident;  // spelling and reading, to list a word once
  bool common = false;
  int gloss = 0, sense = 0;
  int glosses = 0;  // glosses of that sense: the fewer, the closer the word
  long line = 0;
};

}  // namespace

bool buildReferenceDictionaries(const std::vector<std::string>& lines, const WordNetSenses& wn,
                                const std::string& waeiBase, const std::string& eiwaBase,
                                const RefBuildOptions& opt, RefBuildReport& waeiRep, RefBuildReport& eiwaRep,
                                std::string& err) {
  std::vector<Rec> waeiRecs;
  std::vector<Key> waeiKeys;
  // eiwa: headword spelling -> part of speech -> Japanese words
  std::map<std::string, std::map<int, std::vector<JaWord>>> inverted;
  waeiRep.lines = eiwaRep.lines = static_cast<long>(lines.size());
  for (std::size_t ln = 0; ln < lines.size(); ++ln) {
    const std::string& line = lines[ln];
    if (ln == 0 && line.find("EDICT") != std::string::npos && line.find("Copyright") != std::string::npos)
      continue;  // the file's header line
    EdictLine e;
    if (line.empty() || !parseEdictLine(line, e) || e.senses.empty()) {
      ++waeiRep.skipped["malformed or not EUC-JP lines"];
      continue;
    }
    bool ok = true;
    std::vector<std::string> heads, readings;
    for (const std::string& h : e.heads) heads.push_back(sjisOf(h, ok));
    for (const std::string& r : e.readings) readings.push_back(sjisOf(r, ok));
    if (!ok) {
      ++waeiRep.skipped["text Shift-JIS cannot hold"];
      continue;
    }
    // waei: one record for the line.
    std::vector<std::pair<int, std::string>> fields;
    // The first reading is repeated behind each spelling that differs from it; a word written just
    // in kana gets no reading field.
    for (const std::string& h : heads) {
      fields.push_back({10, h});
      if (!readings.empty() && readings[0] != h) fields.push_back({15, readings[0]});
    }
    for (std::size_t r = 1; r < readings.size(); ++r) fields.push_back({55, readings[r]});
    std::string lastPos;
    // Numbers the senses that have glosses, so skipping an empty one leaves no gap.
    int n = 0;
    for (const EdictLine::Sense& s : e.senses) {
      if (s.glosses.empty()) continue;
      std::string pos;
      for (const std::string& p : s.pos) pos += (pos.empty() ? "" : ",") + p;
      // Tags are shown when they change. With senses tagged n, n, none, n they appear at the first
      // and the fourth, because the untagged sense resets lastPos.
      if (!pos.empty() && pos != lastPos) fields.push_back({20, "(" + pos + ")"});
      lastPos = pos;
      std::string text = std::to_string(++n) + ". ";
      for (const std::string& m : s.misc) text += "(" + m + ") ";
      for (std::size_t g = 0; g < s.glosses.size(); ++g) text += (g ? "; " : "") + s.glosses[g];
      fields.push_back({30, sjisOf(text, ok)});
    }
    if (e.common) fields.push_back({80, "常用語"});
    // One sense that cannot be converted drops the line from both dictionaries, since the English
    // part below is not reached either.
    if (!ok) {
      ++waeiRep.skipped["text Shift-JIS cannot hold"];
      continue;
    }
    // Taken before the push, so it is the index the new record will have.
    std::size_t recNo = waeiRecs.size();
    waeiRecs.push_back({dict::refBuildRecord(fields), e.common, static_cast<long>(ln)});
    std::vector<std::string> keyTexts;
    // Spellings go before readings, so when two of them collate equal the spelling is the one
    // kept.
    for (const std::string& k : heads) keyTexts.push_back(k);
    for (const std::string& k : readings) keyTexts.push_back(k);
    std::vector<std::string> mine;
    for (const std::string& k : keyTexts) {
      if (k.size() > 200) {
        ++waeiRep.skipped["keys over 200 bytes"];
        continue;
      }
      bool dup = false;
      // Compared by collation, not by bytes: writeRefDic merges equal keys, and the same record
      // would otherwise appear twice under one headword.
      for (const std::string& m : mine) dup |= dict::refCompareJapanese(m.c_str(), k.c_str()) == 0;
      if (dup) continue;
      mine.push_back(k);
      waeiKeys.push_back({k, recNo});
    }
    // eiwa: every gloss that names an English headword lists this word.
    const std::string& ja = heads[0];
    std::string reading = !readings.empty() && readings[0] != ja ? readings[0] : std::string();
    std::set<std::string> seen;
    for (std::size_t si = 0; si < e.senses.size(); ++si) {
      const EdictLine::Sense& s = e.senses[si];
      // Archaic and obsolete senses stay in the Japanese record but are not offered as
      // translations of an English word.
      if (std::find(s.misc.begin(), s.misc.end(), "arch") != s.misc.end() ||
          std::find(s.misc.begin(), s.misc.end(), "obs") != s.misc.end())
        continue;
      for (std::size_t gi = 0; gi < s.glosses.size(); ++gi) {
        EnglishHead h = englishHeadOf(s.glosses[gi], s.pos, wn);
        if (h.head.empty()) {
          ++eiwaRep.skipped["glosses that name no headword"];
          continue;
        }
        // Lists the word once per headword and part of speech, so the earliest gloss decides its
        // text and rank. Upper and lower case count as the same here.
        if (!seen.insert(lowerAscii(h.head) + "\t" + std::to_string(h.pos)).second) continue;
        bool okg = true;
        std::string gl = sjisOf(cleanGloss(s.glosses[gi]), okg);
        if (!okg) continue;
        JaWord w;
        w.ident = ja + "\t" + reading;
        // The cleaned gloss keeps its "to", although the headword it is filed under does not have
        // it.
        w.text = ja + (reading.empty() ? "" : "《" + reading + "》") + " " + gl;
        w.common = e.common;
        w.gloss = static_cast<int>(gi);
        w.sense = static_cast<int>(si);
        w.glosses = static_cast<int>(s.glosses.size());
        w.line = static_cast<long>(ln);
        inverted[h.head][h.pos].push_back(std::move(w));
      }
    }
  }
  // Declared outside both blocks because it collects the files of the two dictionaries for the
  // single commit at the end.
  StagedFiles staged;
  {
    dict::CWaeiDic d;
    waeiRep.records = static_cast<long>(waeiRecs.size());
    if (!writeRefDic(d, waeiBase, opt.waeiTitle, opt.stamp, waeiRecs, waeiKeys, dict::refCompareJapanese, waeiRep,
                     err, staged, ".wex", ".wed"))
      return false;
  }
  // eiwa records: one per headword spelling and part of speech, the parts of
  // speech in the order of their WordNet senses (bank, bank[2] ...).
  std::vector<Rec> eiwaRecs;
  std::vector<Key> eiwaKeys;
  for (auto& [head, byPos] : inverted) {
    std::vector<int> order;
    for (auto& [pos, words] : byPos) order.push_back(pos);
    // Part of speech 4 has no WordNet senses and sorts as 0. Equal counts are settled by the
    // number of Japanese words, then by the lower number, since the map yields them ascending and
    // the sort is stable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      int sa = wn.senses(head, a), sb = wn.senses(head, b);
      if (sa != sb) return sa > sb;
      return byPos[a].size() > byPos[b].size();
    });
    // The homograph number is stored as one digit in the key, so it must not pass 9.
    if (order.size() > 9) order.resize(9);
    for (std::size_t h = 0; h < order.size(); ++h) {
      std::vector<JaWord>& words = byPos[order[h]];
      // Best translations first, because the list is cut at maxJapanese: common words, then those
      // with the match early among their glosses, in an early sense, and in a sense with few
      // glosses.
      std::stable_sort(words.begin(), words.end(), [](const JaWord& a, const JaWord& b) {
        if (a.common != b.common) return a.common;
        if (a.gloss != b.gloss) return a.gloss < b.gloss;
        if (a.sense != b.sense) return a.sense < b.sense;
        if (a.glosses != b.glosses) return a.glosses < b.glosses;
        return a.line < b.line;
      });
      // The first homograph keeps the plain spelling. The second of bank is displayed as bank[2],
      // and its key is bank, the byte 1 and the digit 2.
      std::string display = head, key = head;
      if (h > 0) {
        display += "[" + std::to_string(h + 1) + "]";
        key += std::string("\x01") + static_cast<char>('1' + h);
      }
      std::vector<std::pair<int, std::string>> fields{{10, display}, {20, posLabel(order[h])}};
      std::set<std::string> listed;
      for (const JaWord& w : words) {
        // Counts distinct words, so a word met again through another gloss uses up no place.
        if (static_cast<int>(listed.size()) >= opt.maxJapanese) break;
        if (!listed.insert(w.ident).second) continue;
        fields.push_back({50, w.text});
      }
      eiwaKeys.push_back({key, eiwaRecs.size()});
      // The order is the record's own index, which keeps headwords that collate equal in the order
      // they were made.
      eiwaRecs.push_back({dict::refBuildRecord(fields), false, static_cast<long>(eiwaRecs.size())});
    }
  }
  {
    dict::CEiwaDic d;
    eiwaRep.records = static_cast<long>(eiwaRecs.size());
    if (!writeRefDic(d, eiwaBase, opt.eiwaTitle, opt.stamp, eiwaRecs, eiwaKeys, dict::refCompareEnglish, eiwaRep, err,
                     staged, ".ewx", ".ewd"))
      return false;
  }
  return staged.commit(err);
}

}  // namespace dicbuild
