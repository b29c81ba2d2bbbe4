// The prefix index's file: building the double array, and checking a file
// before it is used.
#include "engine/pfx.h"

#include <algorithm>


namespace {

constexpr char kMagic[8] = {'W', 'L', 'P', 'F', 'X', 'I', 'D', 'X'};
constexpr uint32_t kFree = 0xFFFFFFFFu;   // check of an unused unit
constexpr uint32_t kRoot = 0xFFFFFFFEu;   // check of the root (no parent)
// Units an index may have: the offsets of a unit's bytes stay in 32 bits.
constexpr uint32_t kMaxUnits = 0x1FFFFFFFu;

uint64_t get64(const unsigned char* p) { return uint64_t{pfxGet32(p)} | uint64_t{pfxGet32(p + 4)} << 32; }
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void put64(std::string& out, uint64_t v) {
  put32(out, static_cast<uint32_t>(v));
  put32(out, static_cast<uint32_t>(v >> 32));
}
inline uint64_t rotl(uint64_t v, int n) { return v << n | v >> (64 - n); }

constexpr uint64_t kMul1 = 0x9E3779B97F4A7C15ull, kMul2 = 0xC2B2AE3D27D4EB4Full;

struct Builder {
  const std::vector<PfxKey>& keys;
  const std::vector<uint16_t>& label;  // of each character code
  std::vector<uint32_t> units;  // four words a unit
  std::vector<PfxRecord> records;
  // For each unit, a unit at or after it that may be free (the first free
  // one once followed through), so that placing skips used ones at once.
  std::vector<uint32_t> nextFree;
  bool failed = false;

  Builder(const std::vector<PfxKey>& k, const std::vector<uint16_t>& l) : keys(k), label(l) {
    units = {0, kRoot, 0, 0};
    nextFree = {1};
  }
  size_t size() const { return units.size() / 4; }
  uint32_t& check(size_t u) { return units[u * 4 + 1]; }
  void ensure(size_t n) {
    if (n <= size()) return;
    size_t grown = size() * 2;
    if (grown < n) grown = n;
    const size_t old = size();
    units.resize(grown * 4, 0);
    nextFree.resize(grown + 1);
    for (size_t u = old; u < grown; ++u) {
      check(u) = kFree;
      nextFree[u] = static_cast<uint32_t>(u);
    }
    nextFree[grown] = static_cast<uint32_t>(grown);
  }
  // The first free unit at or after u (one past the end when none is).
  size_t freeFrom(size_t u) {
    if (u >= size()) return u;
    while (nextFree[u] != u) {
      nextFree[u] = nextFree[nextFree[u]];
      u = nextFree[u];
      if (u >= size()) return u;
    }
    return u;
  }
  void use(size_t u, uint32_t parent) {
    check(u) = parent;
    nextFree[u] = static_cast<uint32_t>(u + 1);
  }
  // The lowest base (at least 1, so that no child is the root) at which
  // every label's unit is free: tried only where the first label's is.
  uint32_t place(const std::vector<int>& labels) {
    const size_t l0 = static_cast<size_t>(labels[0]);
    for (size_t p = freeFrom(l0 + 1);; p = freeFrom(p + 1)) {
      const size_t b = p - l0;
      ensure(b + static_cast<size_t>(labels.back()) + 1);
      bool fits = true;
      for (size_t k = 1; k < labels.size() && fits; ++k) fits = check(b + static_cast<size_t>(labels[k])) == kFree;
      if (fits) return static_cast<uint32_t>(b);
    }
  }
  // A child of a node being placed: its label and keys, and their bytes up
  // to and with its character.
  struct Child {
    int label;
    size_t lo, hi;
    size_t depth;
  };
  // A node to place: it holds keys [lo, hi), which agree on their first
  // depth bytes (whole characters).
  struct Pending {
    uint32_t unit;
    size_t lo, hi, depth;
  };
  // Nodes are placed level by level, so that the short prefixes a scan
  // steps through at every character lie together at the front.
  void build() {
    std::vector<Pending> queue{{0, 0, keys.size(), 0}};
    std::vector<int> labels;
    std::vector<Child> children;
    for (size_t next = 0; next < queue.size() && !failed; ++next) {
      const Pending n = queue[next];
      size_t lo = n.lo;
      if (lo < n.hi && keys[lo].bytes.size() == n.depth) {
        const std::vector<PfxRecord>& rs = keys[lo].records;
        if (records.size() + rs.size() >= kMaxUnits) {
          failed = true;
          return;
        }
        units[size_t{n.unit} * 4 + 2] = static_cast<uint32_t>(records.size());
        units[size_t{n.unit} * 4 + 3] = static_cast<uint32_t>(rs.size());
        records.insert(records.end(), rs.begin(), rs.end());
        ++lo;
      }
      if (lo >= n.hi) continue;
      // The next character of each key: keys in byte order that agree on it
      // are neighbours. Labels are placed in ascending order.
      children.clear();
      for (size_t i = lo; i < n.hi; ++i) {
        const auto* key = reinterpret_cast<const unsigned char*>(keys[i].bytes.data());
        int bytes = 0;
        const unsigned code = pfxCharAt(key, static_cast<int>(n.depth), static_cast<int>(keys[i].bytes.size()), &bytes);
        const int l = label[code];
        if (children.empty() || children.back().label != l) children.push_back({l, i, i, n.depth + static_cast<size_t>(bytes)});
        children.back().hi = i + 1;
      }
      std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.label < b.label; });
      labels.clear();
      for (const Child& ch : children) labels.push_back(ch.label);
      const uint32_t b = place(labels);
      if (size_t{b} + 65536 > kMaxUnits) {
        failed = true;
        return;
      }
      units[size_t{n.unit} * 4] = b;
      for (const Child& ch : children) {
        use(b + static_cast<size_t>(ch.label), n.unit);
        queue.push_back({b + static_cast<uint32_t>(ch.label), ch.lo, ch.hi, ch.depth});
      }
    }
  }
};

}  // namespace

uint64_t pfxHash(const unsigned char* p, size_t n) {
  // Four lanes over 32-byte blocks, so that a dictionary's few dozen
  // megabytes are hashed at memory speed when it opens.
  uint64_t h[4] = {kMul1, kMul2, kMul1 ^ kMul2, ~kMul1};
  size_t i = 0;
  for (; i + 32 <= n; i += 32)
    for (int l = 0; l < 4; ++l) h[l] = rotl(h[l] ^ (get64(p + i + 8 * l) * kMul2), 31) * kMul1;
  uint64_t r = rotl(h[0], 1) + rotl(h[1], 7) + rotl(h[2], 12) + rotl(h[3], 18);
  for (; i < n; ++i) r = (r ^ p[i]) * kMul1;
  r ^= n;
  r ^= r >> 33;
  r *= kMul2;
  r ^= r >> 29;
  return r;
}

PfxFingerprint pfxFingerprint(const unsigned char* jdc, size_t jdcSize, const unsigned char* idx, size_t idxSize) {
  PfxFingerprint fp;
  fp.jdcSize = jdcSize;
  fp.idxSize = idxSize;
  fp.jdcHash = jdc ? pfxHash(jdc, jdcSize) : 0;
  fp.idxHash = idx ? pfxHash(idx, idxSize) : 0;
  return fp;
}

bool pfxBuild(const std::vector<PfxKey>& given, const PfxFingerprint& fp, std::string* out) {
  std::vector<PfxKey> keys;
  keys.reserve(given.size());
  for (const PfxKey& k : given) {
    if (k.bytes.empty() || k.records.empty()) continue;
    if (!keys.empty() && keys.back().bytes >= k.bytes) return false;  // not in byte order
    keys.push_back(k);
  }
  // Labels by how often keys hold the character, the most frequent first.
  std::vector<uint32_t> uses(65536, 0);
  for (const PfxKey& k : keys) {
    const auto* key = reinterpret_cast<const unsigned char*>(k.bytes.data());
    const int length = static_cast<int>(k.bytes.size());
    for (int at = 0, n = 0; at < length; at += n) ++uses[pfxCharAt(key, at, length, &n)];
  }
  std::vector<uint32_t> codes;
  for (uint32_t c = 0; c < 65536; ++c)
    if (uses[c]) codes.push_back(c);
  std::stable_sort(codes.begin(), codes.end(), [&](uint32_t a, uint32_t b) { return uses[a] > uses[b]; });
  std::vector<uint16_t> label(65536, 0);
  for (size_t i = 0; i < codes.size(); ++i) label[codes[i]] = static_cast<uint16_t>(i + 1);
  Builder b(keys, label);
  if (!keys.empty()) b.build();
  if (b.failed) return false;
  size_t units = b.size();
  while (units > 1 && b.check(units - 1) == kFree) --units;
  std::string body;
  body.reserve(kPfxLabelTableSize + units * 16 + b.records.size() * 8);
  for (uint16_t l : label) {
    body.push_back(static_cast<char>(l));
    body.push_back(static_cast<char>(l >> 8));
  }
  for (size_t i = 0; i < units * 4; ++i) put32(body, b.units[i]);
  for (const PfxRecord& r : b.records) {
    put32(body, r.offset);
    body.push_back(static_cast<char>(r.readLength));
    body.push_back(static_cast<char>(r.flags));
    body.append(2, '\0');
  }
  out->clear();
  out->reserve(kPfxHeaderSize + body.size());
  out->append(kMagic, sizeof kMagic);
  put32(*out, kPfxVersion);
  put32(*out, static_cast<uint32_t>(units));
  put32(*out, static_cast<uint32_t>(keys.size()));
  put32(*out, static_cast<uint32_t>(b.records.size()));
  put64(*out, fp.jdcSize);
  put64(*out, fp.idxSize);
  put64(*out, fp.jdcHash);
  put64(*out, fp.idxHash);
  put64(*out, pfxHash(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
  out->append(body);
  return true;
}

bool pfxOpen(const unsigned char* bytes, size_t size, const PfxFingerprint& fp, PfxIndex* index) {
  *index = PfxIndex{};
  if (!bytes || size < static_cast<size_t>(kPfxHeaderSize) || std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
    return false;
  const uint32_t units = pfxGet32(bytes + 12), keys = pfxGet32(bytes + 16), records = pfxGet32(bytes + 20);
  if (pfxGet32(bytes + 8) != kPfxVersion) return false;
  if (units < 1 || units > kMaxUnits || keys > units || records > kMaxUnits) return false;
  if (size != kPfxHeaderSize + kPfxLabelTableSize + size_t{units} * 16 + size_t{records} * 8) return false;
  if (get64(bytes + 24) != fp.jdcSize || get64(bytes + 32) != fp.idxSize || get64(bytes + 40) != fp.jdcHash ||
      get64(bytes + 48) != fp.idxHash)
    return false;
  const unsigned char* body = bytes + kPfxHeaderSize;
  if (get64(bytes + 56) != pfxHash(body, size - kPfxHeaderSize)) return false;
  const unsigned char* unitBytes = body + kPfxLabelTableSize;
  PfxIndex x{body, unitBytes, unitBytes + size_t{units} * 16, units, keys, records};
  if (pfxField(x, 0, 1) != kRoot) return false;
  *index = x;
  return true;
}
