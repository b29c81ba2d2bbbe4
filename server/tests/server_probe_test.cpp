// vexa1je3.srv over the real engine, probed as a hostile client would:
// call orders that reach memory a key analysis released, numbers at the ends
// of their range, and long random call sequences over all methods from two
// connections. Run under AddressSanitizer and UBSan as well: the server
// process is then built with them, and any report ends it, which the next
// call here sees as a transport failure.
#include <algorithm>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "common/dic_entry_image.h"
#include "common/dispid.h"
#include "common/error_codes.h"
#include "common/info_block.h"
#include "common/names.h"
#include "platform/fs.h"
#include "platform/ipc/automation.h"
#include "platform/ui/window.h"
#include "real_server.h"
#include "server_client.h"
#include "test_dic.h"
#include "test_env.h"

namespace {

using namespace common;
using ipc::DispBuffer;
using D = ServerDispid;

constexpr int kNotify = 32788;

struct Client : servertest::RealClient {
  int segKeys(const std::string& entry, std::vector<std::string>* keys) {
    std::vector<char> buf(1024, 0);
    std::int32_t count = 0, size = 1024;
    int r = call(D::GetSegKeys, id, 0, entry, &count, &size, DispBuffer{buf.data(), 1024});
    keys->clear();
    for (std::int32_t at = 0; static_cast<int>(keys->size()) < count && at < size;) {
      keys->push_back(buf.data() + at);
      at += static_cast<std::int32_t>(keys->back().size()) + 1;
    }
    return r;
  }
};

// 家 joined by の two hundred times, then を見た。: an analysis with
// many nodes, all in working memory.
std::string longSentence() {
  std::string s = "家";
  for (int i = 1; i < 200; ++i) s += "の家";
  return s + "を見た。";
}

using ProbeTest = servertest::RealServerFixture;

// ---- a key analysis after a translation -------------------------------------

// The key analysis releases the working memory that held the translation's
// analysis: what reads that analysis afterwards (GetInfo, the queries, and
// the state save when another client takes the engine) must not reach it.
TEST_F(ProbeTest, KeyAnalysisAfterATranslationLeavesNothingDangling) {
  Client a;
  ASSERT_NO_FATAL_FAILURE(attach(a));
  std::string en;
  ASSERT_EQ(a.translateText(longSentence(), &en, 0, 0, 1024), 0);
  ASSERT_FALSE(en.empty());
  std::vector<std::string> keys;
  ASSERT_EQ(a.segKeys("本", &keys), 0);
  ASSERT_EQ(keys, std::vector<std::string>{"本"});
  std::vector<std::uint8_t> block;
  ASSERT_EQ(a.info(&block), 0);
  TranslationInfoBlock ib;
  ASSERT_EQ(readInfoBlock(block.data(), block.size(), &ib), 0);
  // The English is still there; the analysis it came from is gone.
  std::string again;
  ASSERT_EQ(a.trnTxt(&again), 0);
  EXPECT_EQ(again, en);
  EXPECT_EQ(a.call(D::SetTran, a.id, 0), kErrOperationFailed);
  // A fresh translation has its analysis again.
  ASSERT_EQ(a.translateText("本を読む。", &en, 0, 0, 1024), 0);
  EXPECT_EQ(a.call(D::SetTran, a.id, 0), 0);
}

TEST_F(ProbeTest, KeyAnalysisThenAnotherClientSavesTheFirstOnesState) {
  Client a, b;
  ASSERT_NO_FATAL_FAILURE(attach(a));
  ASSERT_NO_FATAL_FAILURE(attach(b));
  std::string en, enB;
  ASSERT_EQ(a.translateText(longSentence(), &en, 0, 0, 1024), 0);
  std::vector<std::string> keys;
  ASSERT_EQ(a.segKeys("本", &keys), 0);
  // b's gated call saves a's state, then a's call re-creates it.
  ASSERT_EQ(b.translateText("猫が寝る。", &enB, 0, 0, 1024), 0);
  EXPECT_FALSE(enB.empty());
  std::string again;
  ASSERT_EQ(a.trnTxt(&again), 0);
  EXPECT_EQ(again, en);
  ASSERT_EQ(b.trnTxt(&again), 0);
  EXPECT_EQ(again, enB);
}

// A text of one word, a particle or a bracket alone has English: the word's
// own, or the source text, never nothing with a success status.
TEST_F(ProbeTest, LoneWordsGiveEnglish) {
  Client a;
  ASSERT_NO_FATAL_FAILURE(attach(a));
  const std::pair<const char*, const char*> cases[] = {{"本", "Book"}, {"一", "One"}, {"は", "は"}, {"「", "「"}};
  for (const auto& [text, english] : cases) {
    SCOPED_TRACE(text);
    std::string en;
    EXPECT_EQ(a.translateText(text, &en, 0, 0, 1024), 0);
    EXPECT_EQ(en, english);
    EXPECT_EQ(a.trnTxt(&en), 0);
    EXPECT_EQ(en, english);
  }
}

// ---- numbers at the ends of their range ----------------------------------

TEST_F(ProbeTest, NumbersAtTheEndsOfTheirRangeAreRefusedOrClamped) {
  Client a;
  ASSERT_NO_FATAL_FAILURE(attach(a));
  std::string en;
  ASSERT_EQ(a.translateText("本を読む。", &en, 0, 0, 1024), 0);
  char rec[64] = {}, english[64] = {};
  std::int32_t englishItem = -1, size = 0;
  ASSERT_EQ(a.call(D::GetEquiv, a.id, 1, 0, &englishItem, &size, DispBuffer{english, sizeof english}), 0);
  // Every kind but 0 asks for an English position.
  for (int kind : {INT_MAX, INT_MIN, -1, 2}) {
    SCOPED_TRACE(kind);
    std::int32_t item = -1;
    EXPECT_EQ(a.call(D::GetEquiv, a.id, kind, 0, &item, &size, DispBuffer{rec, sizeof rec}), 0);
    EXPECT_EQ(item, englishItem);
    EXPECT_EQ(std::memcmp(rec, english, sizeof rec), 0);
  }
  for (int position : {INT_MAX, INT_MIN}) {
    std::int32_t item = -1, size = 0;
    EXPECT_LT(a.call(D::GetEquiv, a.id, 0, position, &item, &size, DispBuffer{rec, sizeof rec}), 0);
    EXPECT_LT(a.call(D::GetEquivPart, a.id, 0, 0, position, &item, &size, DispBuffer{rec, sizeof rec}), 0);
  }
  std::int32_t part = -1;
  EXPECT_LT(a.call(D::AddPart, a.id, INT_MAX, INT_MAX, &part), 0);
  EXPECT_LT(a.call(D::AddPart, a.id, 1, INT_MAX, &part), 0);
}

// A time-out at the top of the range keeps the busy flag until the result is
// fetched: it must not wrap into one that has already run out.
TEST_F(ProbeTest, LongestTimeOutKeepsTheBusyFlag) {
  HWND wnd = servertest::makeNotifyWindow();
  Client a, b;
  ASSERT_NO_FATAL_FAILURE(attach(a, wnd, INT_MAX));
  ASSERT_NO_FATAL_FAILURE(attach(b, 0, INT_MAX));
  ASSERT_EQ(a.translateText("猫が寝る。", nullptr, kNotify, 0, 1024), 0);
  ASSERT_TRUE(servertest::waitForCommand(wnd, nullptr, 20000));
  // The result waits for a: b is kept out.
  EXPECT_EQ(b.call(D::Lock, b.id), kErrBusy);
  EXPECT_EQ(a.call(D::IsBusy), 1);
  std::string en;
  EXPECT_EQ(a.fetchTranData(&en, 1024, nullptr, 0), 0);
  EXPECT_FALSE(en.empty());
  EXPECT_EQ(b.call(D::Lock, b.id), 0);
}

// ---- random call sequences ---------------------------------------------------

// The arguments of each method after its position in the table: c client id,
// l long, s string, L long by reference, S short by reference, B buffer.
const char* const kSignature[kServerMethodCount + 1] = {
    "", "c", "c", "c", "", "css", "clsLBBl", "cllsLLBB", "cl", "csslBBB",
    "cLBB", "cllLLB", "clLLB", "cll", "clLLB", "cll", "clLLB", "cll", "cLB", "cL",
    "cl", "csl", "cs", "cL", "csLL", "c", "cs", "c", "cll", "clLB",
    "cls", "clllLLB", "cllLLB", "clll", "cllLLB", "clll", "clll", "cl", "cl", "cl",
    "csSl", "c", "clLB", "cllLLB", "clLLB", "cll", "cLB", "clLLB", "cll", "cs",
    "csLB", "csLB", "cBLB", "cBLB", "csssl", "cs", "LB", "cL", "cllL", "cllLLB",
    "csLLB", "clsLLB", "cssLB", "slL", "cLB", "csBL", "c", "cLB", "", "cs",
    "cBlL", "cs", "cL", "ss",
};

class CallGenerator {
 public:
  CallGenerator(unsigned seed, std::string install, std::string root)
      : rng_(seed), install_(std::move(install)), root_(std::move(root)) {
    texts_ = {"",
              "犬が走る。",
              "本を読む。",
              "猫",
              "本",
              "一",
              "は",
              "「",
              "私は写真を見た。",
              "彼は学校へ行った。先生が手紙を書いた。",
              longSentence(),
              std::string(2000, 'a'),
              std::string(70000, '\x82'),
              "\x82",
              "S",
              "S\tW" + root_ + "/user",
              "W" + root_ + "/user\tS\tL" + root_ + "/learn",
              "U" + root_ + "/user\tS",
              "W" + install_ + "/sys/gendic",
              "0010",
              "0020",
              "9999999999",
              install_,
              install_ + "/sys/viruz2",
              root_ + "/user.jdc",
              "<b>x</b>"};
  }
  std::mt19937& rng() { return rng_; }
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  std::int32_t number() {
    static const std::int32_t kEnds[] = {0,    1,     2,     -1,    3,     7,       8,       31,      32,
                                         33,   100,   1000,  1023,  1024,  1025,    10240,   65535,   65536,
                                         INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1, 2147480000, -2147480000};
    if (pick(3) == 0) return pick(40);
    return kEnds[pick(static_cast<int>(std::size(kEnds)))];
  }
  const std::string& text() { return texts_[static_cast<std::size_t>(pick(static_cast<int>(texts_.size())))]; }
  // Bytes worth sending as a buffer: zeros, noise, or something a method gave back.
  void fill(std::vector<char>& buf) {
    int how = pick(4);
    if (how == 0 || buf.empty()) return;
    if (how == 1 && !kept_.empty()) {
      const std::vector<char>& k = kept_[static_cast<std::size_t>(pick(static_cast<int>(kept_.size())))];
      std::memcpy(buf.data(), k.data(), std::min(k.size(), buf.size()));
      if (pick(2)) buf[static_cast<std::size_t>(pick(static_cast<int>(buf.size())))] ^= static_cast<char>(1 + pick(255));
      return;
    }
    for (char& c : buf) c = static_cast<char>(how == 2 ? rng_() : (rng_() % 3 == 0 ? 0 : rng_() % 16));
  }
  void keep(const std::vector<char>& buf) {
    if (buf.empty()) return;
    if (kept_.size() < 16) kept_.push_back(buf);
    else kept_[static_cast<std::size_t>(pick(16))] = buf;
  }

 private:
  std::mt19937 rng_;
  std::string install_, root_;
  std::vector<std::string> texts_;
  std::vector<std::vector<char>> kept_;
};

// One call of a method with arguments the generator makes: its description
// (for a failure's trace) and the storage the arguments point into.
struct RandomCall {
  std::vector<std::string> strings;
  std::vector<std::vector<char>> buffers;
  std::vector<std::int32_t> longs;
  std::int16_t shortValue = 0;
  std::vector<ipc::ClientArg> args;
  std::string text;

  void make(CallGenerator& g, int method, int ownId, int otherId, const std::string& install) {
    static const std::uint32_t kCaps[] = {0, 1, 16, 44, 200, 1024, 4096, 10240, 32824, 65536};
    const std::string sig = kSignature[method];
    strings.assign(sig.size(), "");
    buffers.assign(sig.size(), {});
    longs.assign(sig.size(), 0);
    args.clear();
    text = std::to_string(method) + "(";
    for (std::size_t i = 0; i < sig.size(); ++i) {
      ipc::ClientArg a;
      switch (sig[i]) {
        case 'c': {
          int r = g.pick(20);
          a = ipc::dispArg(r < 16 ? ownId : r < 18 ? otherId : g.number());
          text += "c" + std::to_string(a.l);
          break;
        }
        case 'l':
          a = ipc::dispArg(g.number());
          text += std::to_string(a.l);
          break;
        case 's':
          strings[i] = method == dispid(D::Init) && g.pick(4) ? install : g.text();
          a = ipc::dispArg(std::string_view(strings[i]));
          text += "s" + std::to_string(strings[i].size());
          break;
        case 'L':
          longs[i] = g.pick(2) ? static_cast<std::int32_t>(kCaps[g.pick(10)]) : g.number();
          a = ipc::dispArg(&longs[i]);
          text += "L" + std::to_string(longs[i]);
          break;
        case 'S':
          shortValue = static_cast<std::int16_t>(g.number());
          a = ipc::dispArg(&shortValue);
          text += "S";
          break;
        case 'B': {
          buffers[i].assign(kCaps[g.pick(10)], 0);
          g.fill(buffers[i]);
          a = ipc::dispArg(ipc::DispBuffer{buffers[i].data(), static_cast<std::uint32_t>(buffers[i].size())});
          text += "B" + std::to_string(buffers[i].size());
          break;
        }
      }
      args.push_back(a);
      if (i + 1 < sig.size()) text += ",";
    }
    text += ")";
  }
};

// One connection of the random sequences and the client ids it holds.
struct RandomClient : Client {
  std::vector<int> ids;
  // The id its next call uses: mostly its first, now and then another it holds.
  void choose(CallGenerator& g) { id = ids.empty() ? 0 : ids[g.pick(4) ? 0 : g.pick(static_cast<int>(ids.size()))]; }
  void forget(int gone) { ids.erase(std::remove(ids.begin(), ids.end(), gone), ids.end()); }
};

// Two connections call every method in random orders with arguments at the
// ends of their ranges, well-formed and damaged buffers, other clients' ids
// and texts of every kind. The server must answer every call and stay up.
// Now and then a connection that was kept out by the gate lets go: its
// lock and its waiting result, so that most calls reach the engine.
TEST_F(ProbeTest, RandomCallSequencesOnTwoConnections) {
  // WELM_PROBE_CALLS and WELM_PROBE_SEED make longer or other runs.
  const char* env = std::getenv("WELM_PROBE_CALLS");
  const int calls = env ? std::atoi(env) : 20000;
  const char* seed = std::getenv("WELM_PROBE_SEED");
  CallGenerator g(seed ? static_cast<unsigned>(std::atoi(seed)) : 20261227u, install_, folders_.root());
  HWND wnd = servertest::makeNotifyWindow();
  RandomClient conn[2];
  for (RandomClient& c : conn) {
    std::string err;
    ASSERT_TRUE(c.d.CreateDispatch(kProgIdServerJE, &err)) << err;
    c.d.SetCallTimeout(60000);
  }
  std::vector<std::string> recent;
  std::vector<int> seen(kServerMethodCount + 1, 0);
  int reached = 0;

  auto invoke = [&](RandomClient& c, int method, RandomCall& call, std::int32_t* r) {
    recent.push_back(call.text);
    if (recent.size() > 40) recent.erase(recent.begin());
    try {
      *r = c.d.Invoke(method, call.args);
    } catch (const ipc::CDispatchException& e) {
      std::string trace;
      for (const std::string& t : recent) trace += t + "\n";
      ADD_FAILURE() << "call failed: " << e.what() << "\nlast calls:\n" << trace;
      return false;
    }
    ++seen[method];
    return true;
  };
  for (int n = 0; n < calls; ++n) {
    const int which = g.pick(2);
    RandomClient& c = conn[which];
    RandomClient& other = conn[1 - which];
    c.choose(g);
    other.choose(g);
    // A connection without a client registers first.
    int method = c.ids.empty() ? dispid(D::Init) : 1 + g.pick(kServerMethodCount);
    // A connection keeps a few clients: a fifth registration ends one instead.
    if (method == dispid(D::Init) && c.ids.size() >= 4) method = dispid(D::End);
    RandomCall call;
    call.make(g, method, c.id, other.id, install_);
    // Init's window: none (synchronous translations) or one that records completions.
    if (method == dispid(D::Init)) call.longs[2] = g.pick(4) == 0 ? static_cast<std::int32_t>(wnd) : 0;
    std::int32_t r = 0;
    if (!invoke(c, method, call, &r)) return;
    if (r != kErrBusy && r != kErrBadArgument) ++reached;
    // The slot is held also when the engine could not start.
    if (method == dispid(D::Init) && (r == 0 || r == kErrEngineStart)) c.ids.push_back(call.longs[2]);
    if (method == dispid(D::End) && r == 0) {
      c.forget(call.args[0].l);
      other.forget(call.args[0].l);
    }
    for (std::size_t i = 0; i < call.buffers.size(); ++i)
      if (!call.buffers[i].empty() && g.pick(8) == 0) g.keep(call.buffers[i]);
    if (r == kErrBusy && g.pick(2) == 0) {
      for (RandomClient& h : conn)
        for (int holder : std::vector<int>(h.ids))
        for (int release : {dispid(D::UnLock), dispid(D::GetTranData)}) {
          RandomCall let;
          let.make(g, release, holder, holder, install_);
          let.args[0].l = holder;
          if (release == dispid(D::GetTranData)) {
            let.buffers[2].assign(1024, 0);
            let.longs[1] = 1024;
            let.args[1] = ipc::dispArg(&let.longs[1]);
            let.args[2] = ipc::dispArg(ipc::DispBuffer{let.buffers[2].data(), 1024});
          }
          std::int32_t ignored = 0;
          if (!invoke(h, release, let, &ignored)) return;
        }
    }
  }
  for (int m = 1; m <= kServerMethodCount; ++m) EXPECT_GT(seen[m], 0) << "method " << m << " never called";
  // Most calls got past the gate and the id checks.
  EXPECT_GT(reached, calls / 3);

  for (RandomClient& c : conn) EXPECT_GE(c.call(D::IsBusy), 0);
}

}  // namespace
