// The key index "eseg" and the system example dictionary "corpus" (see
// refbuild.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "dict/examdic.h"
#include "dicbuild/atomic_file.h"
#include "dicbuild/english.h"
#include "dicbuild/refbuild.h"
#include "dicbuild/textconv.h"
#include "engine/dic.h"
#include "engine/mor_dic.h"
#include "engine/mor_lattice.h"
#include "engine/seg.h"
#include "platform/fs.h"

namespace dicbuild {

namespace {

// Orders its keys by dict::keyCompare. The destructor closes the file, which covers returns taken
// before an explicit Close.
class FormIndex : public dict::CRecordFile {
 public:
  ~FormIndex() override { Close(); }
  int CompareKey(const char* a, const char* b) override { return dict::keyCompare(a, b); }
};

}  // namespace

std::string EsegReport::text() const {
  char b[200];
  std::snprintf(b, sizeof b, "eseg: %ld word forms to %ld base forms (%ld forms kept as lemmas of their own)\n", forms,
                bases, keptAsLemma);
  return b;
}

std::string CorpusReport::text() const {
  char b[200];
  std::snprintf(b, sizeof b, "corpus: %ld examples, %ld keys (from %ld lines)\n", examples, keys, lines);
  std::string s = b;
  // Built as a string because the number of reasons has no fixed limit that b could be sized for.
  for (const auto& [why, n] : skipped) s += "  skipped: " + std::to_string(n) + " " + why + "\n";
  return s;
}

// Collects inflected forms with their bases, drops those better kept as words of their own, then
// writes two files: .skd holds one base per line, and .skx maps a form to the offset and length of
// its base there. Both are written under .part names and committed last.
bool buildEseg(const std::string& wordnetDir, const std::string& base, EsegReport& rep, std::string& err) {
  WordNetSenses wn;
  if (!wn.load(wordnetDir, err)) return false;
  EnglishForms forms;
  // The result is ignored on purpose of continuing: without exception files the built-in and
  // regular forms still serve.
  forms.load(wordnetDir);
  // form -> (base, part of speech of the inflection); the exception lists
  // first, then the regular forms of every one-word lemma.
  std::map<std::string, std::pair<std::string, int>> toBase;
  // emplace keeps the first base offered for a form, so the order of the calls sets the priority.
  // If the lists give "leaves" to "leaf", the later offer of "leaves" from the verb "leave"
  // changes nothing.
  auto offer = [&](const std::string& form, const std::string& b, int pos) {
    if (form.empty() || form == b || form.find('_') != std::string::npos || b.find('_') != std::string::npos) return;
    toBase.emplace(form, std::make_pair(b, pos));
  };
  // The position is the part of speech number passed to offer and later to wn.senses, so the order
  // must stay noun, verb, adjective, adverb.
  const char* exc[4] = {"noun.exc", "verb.exc", "adj.exc", "adv.exc"};
  for (int p = 0; p < 4; ++p) {
    std::optional<std::string> text = plat::readFile(wordnetDir + "/" + exc[p]);
    if (!text) continue;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream f(line);
      std::string form, b;
      if (f >> form >> b) offer(form, b, p);
    }
  }
  for (const auto& [lemma, counts] : wn.lemmas()) {
    if (lemma.find('_') != std::string::npos) continue;
    if (counts[0]) offer(forms.plural(lemma), lemma, 0);
    if (counts[1]) {
      VerbForms v = forms.verb(lemma);
      for (const std::string* f : {&v.past, &v.pastParticiple, &v.ing, &v.third}) offer(*f, lemma, 1);
    }
    if (counts[2]) {
      AdjForms a = forms.adjective(lemma);
      offer(a.comparative, lemma, 2);
      offer(a.superlative, lemma, 2);
    }
  }
  // A form that is a lemma itself keeps itself, unless its base is the
  // commoner word in that part of speech: saw -> see (24 verb senses against
  // saw's 5), found -> find, left -> leave; but data, with as many senses as
  // datum, stays data.
  std::map<std::string, std::string> kept;
  for (const auto& [form, bp] : toBase) {
    int own = wn.totalSenses(form);
    if (own > 0 && wn.senses(bp.first, bp.second) <= own) {
      ++rep.keptAsLemma;
      continue;
    }
    kept.emplace(form, bp.first);
  }
  // Several forms may share a base; the set writes it once.
  std::set<std::string> bases;
  for (const auto& [form, b] : kept) bases.insert(b);
  std::map<std::string, std::pair<int, int>> line;  // base -> (offset, length)
  std::string skd;
  for (const std::string& b : bases) {
    // The offset is taken before the base is appended, and the length leaves out the newline. With
    // "be" and "go", "be" gets (0, 2) and "go" gets (3, 2).
    line[b] = {static_cast<int>(skd.size()), static_cast<int>(b.size())};
    skd += b + "\n";
  }
  std::string part = base + ".part";
  // Declared before the stream and the index, so both are destroyed, and thus closed, before this
  // object is.
  StagedFiles staged;
  staged.files = {{part + ".skx", base + ".skx"}, {part + ".skd", base + ".skd"}};
  {
    // Binary mode keeps the newline one byte long on Windows too; otherwise the stored offsets
    // would not match the file.
    std::ofstream out(part + ".skd", std::ios::binary | std::ios::trunc);
    out << skd;
    // Pushes buffered text out so that a failed write shows in the test below.
    out.flush();
    if (!out) {
      err = base + ".skd: cannot be written";
      return false;
    }
  }
  FormIndex idx;
  if (idx.Open(part + ".skx", "w+") != 0) {
    err = base + ".skx: cannot be created";
    return false;
  }
  for (const auto& [form, b] : kept) {
    idx.Find(form.c_str());
    const auto& [off, len] = line[b];
    // The key length counts the closing NUL, so "went" is stored with length 5.
    if (idx.Insert(form.c_str(), static_cast<int>(form.size()) + 1, len, off) != 0) {
      idx.Close();
      err = base + ".skx: cannot be written";
      return false;
    }
  }
  if (idx.Close() != 0) {
    err = base + ".skx: cannot be written";
    return false;
  }
  // These are assigned, while keptAsLemma was counted up from the value the caller passed in.
  rep.forms = static_cast<long>(kept.size());
  rep.bases = static_cast<long>(bases.size());
  return staged.commit(err);
}

namespace {

// One marked sense is enough to make the whole entry an expression.
bool isExpression(const EdictLine& e) {
  for (const EdictLine::Sense& s : e.senses) {
    if (std::find(s.pos.begin(), s.pos.end(), "exp") != s.pos.end()) return true;
    for (const std::string& m : s.misc)
      if (m == "id" || m == "proverb") return true;
  }
  return false;
}

// NUL-separated keys to a list.
std::vector<std::string> splitKeys(const char* buf, int used) {
  std::vector<std::string> v;
  for (int at = 0; at < used;) {
    // Reads up to a NUL, so the last key within used must be terminated. Empty keys are dropped.
    std::string k(buf + at);
    at += static_cast<int>(k.size()) + 1;
    if (!k.empty()) v.push_back(k);
  }
  return v;
}

}  // namespace

// Turns the expression entries among the dictionary lines into example records with Japanese and
// English keys. The index that buildEseg writes must already exist at esegBase.
bool buildCorpus(const std::vector<std::string>& lines, const std::string& installDir, const std::string& esegBase,
                 const std::string& base, std::uint32_t stamp, CorpusReport& rep, std::string& err) {
  // Closes any dictionaries the caller had open; they are not reopened afterwards.
  dicCloseAll();
  if (dicOpenSystem(installDir.c_str()) < 0 || dicApplySpec("S") < 0) {
    err = installDir + "/sys: the system dictionaries cannot be opened";
    return false;
  }
  morSetDicHooks(morDictionaryHooks());
  // On each return below, the hooks are removed first and the dictionaries closed after, so no
  // hooks stay set once the dictionaries are gone.
  struct Closer {
    ~Closer() {
      morSetDicHooks(nullptr);
      dicCloseAll();
    }
  } closer;
  std::string skx = esegBase + ".skx", skd = esegBase + ".skd";
  // Opened and closed again just as a check, so a bad index is reported before any output is
  // created.
  if (dict::keySetIndexFiles(skx.c_str(), skd.c_str()) != 1 || dict::keyOpen() != 1) {
    err = esegBase + ": the key index cannot be opened";
    return false;
  }
  dict::keyClose();
  std::string part = base + ".part";
  dict::CExamDic d;
  if (d.Create(part, false, stamp) != 0) {
    err = base + ": cannot be created";
    return false;
  }
  StagedFiles staged;
  staged.files = {{part + ".cbx", base + ".cbx"}, {part + ".cdt", base + ".cdt"}};
  rep.lines = static_cast<long>(lines.size());
  std::vector<char> buf(8194);
  for (const std::string& line : lines) {
    EdictLine e;
    // Lines dropped here are not counted in rep.skipped.
    if (line.empty() || !parseEdictLine(line, e) || !isExpression(e)) continue;
    const EdictLine::Sense* first = nullptr;
    // Takes the first sense with a gloss, which need not be the sense that marked the entry as an
    // expression.
    for (const EdictLine::Sense& s : e.senses)
      if (!s.glosses.empty()) {
        first = &s;
        break;
      }
    if (!first) continue;
    std::string ja, en, note;
    // The entry must have at least one head. The reading is optional: without one, note stays
    // empty and AddRecord gets a null pointer.
    if (!utf8ToSjis(e.heads[0], ja) || !utf8ToSjis(cleanGloss(first->glosses[0]), en) ||
        (!e.readings.empty() && !utf8ToSjis(e.readings[0], note))) {
      ++rep.skipped["text Shift-JIS cannot hold"];
      continue;
    }
    if (en.empty()) {
      ++rep.skipped["no English"];
      continue;
    }
    // size goes in as the room available and comes back as the bytes used, so it is set anew for
    // each line.
    std::int32_t count = 0, size = static_cast<std::int32_t>(buf.size()) - 1;
    trnGetSegKeys(kSegModeFull, ja.c_str(), &count, &size, buf.data());
    std::vector<std::string> jaKeys = splitKeys(buf.data(), size);
    // jaKeys holds copies, so the same buffer can now take the English keys.
    int n = static_cast<int>(buf.size()) - 1;
    int r = dict::keyExtractEnglish(en.c_str(), &count, &n, buf.data());
    std::vector<std::string> enKeys;
    // A negative result leaves enKeys empty instead of dropping the example; the Japanese keys may
    // still be enough.
    if (r >= 0)
      for (int i = 0, at = 0; i < count; ++i) {
        enKeys.emplace_back(buf.data() + at);
        at += static_cast<int>(enKeys.back().size()) + 1;
      }
    if (jaKeys.empty() && enKeys.empty()) {
      ++rep.skipped["no keys"];
      continue;
    }
    // With English keys only, they move to the first key list and the second is left empty.
    if (jaKeys.empty()) jaKeys.swap(enKeys);
    // A negative result is an error and ends the build; otherwise it is added to the key total.
    int k = d.AddRecord(ja, en, note.empty() ? nullptr : note.c_str(), jaKeys, enKeys);
    if (k < 0) {
      d.Close();
      err = base + ": example not written (" + std::to_string(k) + ")";
      return false;
    }
    ++rep.examples;
    rep.keys += k;
  }
  // Closed before the commit, so a failure at this point keeps the .part files from being
  // committed.
  if (d.Close() != 0) {
    err = base + ": cannot be written";
    return false;
  }
  return staged.commit(err);
}

}  // namespace dicbuild
