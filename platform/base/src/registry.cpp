// The registry store.
//
// Each root is one text file, one item a line (LF; CR LF is read too):
//
//   ; comment (also '#'); blank lines are ignored
//   [Software\Welm\PC-Quillon/je\QLNSRV]     a key: its full path, parts joined by '\'
//   "ParserLevel"=s:"3"                      a string value of the key above
//   "TrnsTimeOut"=dword:0000ea60             a DWORD, 1 to 8 hex digits
//   "Placement"=hex:2c000000ff00             binary, two hex digits a byte
//
// Every key has its own section line (keys without values too), parents
// before their sub-keys, in creation order. Inside names and strings a byte
// stays as it is when it is printable ASCII other than % " [ ] \ ; every
// other byte (Shift-JIS bytes, control characters, NUL) is written %HH. A
// literal '\' in a section line therefore always separates two key parts.
// The last line must end in a line feed: a file cut short is a bad store.
//
// Writers take an exclusive flock on "<store>.lock", re-read the store,
// apply their change and replace the file (temporary file, fsync, rename),
// so concurrent writers of different values lose nothing. Readers read the
// whole file in one go; the rename makes what they see consistent. A store
// that does not parse is copied to "<store>.bad" and left in place; reads
// and writes report REG_BAD_STORE until it is mended or removed.
#include "platform/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

#include "platform/debuglog.h"
#include "platform/fs.h"
#include "platform/hex.h"
#include "platform/paths.h"
#include "platform/thread.h"
#include "text_util.h"

namespace plat {

namespace {

struct Value {
  std::string name;
  RegValue v;
};

struct Key {
  std::string name;
  std::vector<Value> values;
  std::vector<std::unique_ptr<Key>> subs;

  Key* findSub(std::string_view n) const {
    for (const auto& k : subs)
      if (detail::equalsCaseBlind(k->name, n)) return k.get();
    return nullptr;
  }
  Key* sub(std::string_view n) {
    if (Key* k = findSub(n)) return k;
    subs.push_back(std::make_unique<Key>());
    subs.back()->name = std::string(n);
    return subs.back().get();
  }
  const Value* findValue(std::string_view n) const {
    for (const Value& v : values)
      if (detail::equalsCaseBlind(v.name, n)) return &v;
    return nullptr;
  }
  void setValue(std::string_view n, const RegValue& v) {
    for (Value& x : values)
      if (detail::equalsCaseBlind(x.name, n)) {
        x.v = v;
        return;
      }
    values.push_back(Value{std::string(n), v});
  }
  std::unique_ptr<Key> clone() const {
    auto k = std::make_unique<Key>();
    k->name = name;
    k->values = values;
    for (const auto& s : subs) k->subs.push_back(s->clone());
    return k;
  }
};

thread_local std::string tLastError;

// ---- key paths ----

// Splits "a\b\c" on '\' (a 0x5C trail byte of a double-byte character is not
// a separator). "" is the root. false when a part is empty.
bool splitKey(std::string_view key, std::vector<std::string>& parts) {
  parts.clear();
  if (key.empty()) return true;
  std::string cur;
  bool ok = true;
  detail::forEachChar(key, [&](size_t i, size_t len) {
    if (len == 1 && key[i] == '\\') {
      if (cur.empty()) ok = false;
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.append(key.substr(i, len));
    }
  });
  if (cur.empty()) ok = false;
  parts.push_back(cur);
  return ok;
}

template <typename K>
K* walk(K* root, const std::vector<std::string>& parts) {
  K* k = root;
  for (const std::string& p : parts) {
    k = k->findSub(p);
    if (!k) return nullptr;
  }
  return k;
}

// ---- text form ----

bool plainByte(unsigned char c) {
  return c >= 0x20 && c <= 0x7E && c != '%' && c != '"' && c != '[' && c != ']' && c != '\\';
}

void escapeTo(std::string& out, std::string_view s) {
  for (unsigned char c : s) {
    if (plainByte(c)) {
      out += static_cast<char>(c);
    } else {
      static const char upper[] = "0123456789ABCDEF";
      out += '%';
      out += upper[c >> 4];
      out += upper[c & 15];
    }
  }
}

// Undoes escapeTo on s[pos..) up to (not including) `stop`; pos ends on the
// stop byte. false with `what` on a bad escape or a missing stop byte.
bool unescape(std::string_view s, size_t& pos, char stop, std::string& out, const char*& what) {
  out.clear();
  while (pos < s.size() && s[pos] != stop) {
    char c = s[pos];
    if (c == '%') {
      int h = pos + 2 < s.size() ? hexDigit(s[pos + 1]) : -1;
      int l = pos + 2 < s.size() ? hexDigit(s[pos + 2]) : -1;
      if (h < 0 || l < 0) {
        what = "bad %-escape";
        return false;
      }
      out += static_cast<char>(h * 16 + l);
      pos += 3;
    } else if (!plainByte(static_cast<unsigned char>(c))) {
      what = "byte that must be escaped";
      return false;
    } else {
      out += c;
      ++pos;
    }
  }
  if (pos >= s.size()) {
    what = "missing closing quote or bracket";
    return false;
  }
  return true;
}

// Undoes escapeTo on the whole of s.
bool unescapeAll(std::string_view s, std::string& out, const char*& what) {
  std::string text(s);
  text += '"';
  size_t pos = 0;
  if (!unescape(text, pos, '"', out, what)) return false;
  if (pos + 1 != text.size()) {
    what = "byte that must be escaped";
    return false;
  }
  return true;
}

void writeKey(std::string& out, const Key& k, std::string& path) {
  size_t mark = path.size();
  if (!path.empty()) path += '\\';
  escapeTo(path, k.name);
  out += '[';
  out += path;
  out += "]\n";
  for (const Value& v : k.values) {
    out += '"';
    escapeTo(out, v.name);
    out += "\"=";
    switch (v.v.type) {
      case RegType::String:
        out += "s:\"";
        escapeTo(out, v.v.data);
        out += '"';
        break;
      case RegType::Dword: {
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(v.v.dword));
        out += buf;
        break;
      }
      case RegType::Binary:
        out += "hex:";
        out += toHex(v.v.data);
        break;
    }
    out += '\n';
  }
  for (const auto& s : k.subs) writeKey(out, *s, path);
  path.resize(mark);
}

std::string serialize(const Key& root) {
  std::string out = "; Welm registry store\n";
  std::string path;
  for (const auto& s : root.subs) writeKey(out, *s, path);
  return out;
}

bool parseValueLine(std::string_view line, Key& key, const char*& what) {
  size_t pos = 1;
  std::string name;
  if (!unescape(line, pos, '"', name, what)) return false;
  ++pos;
  std::string_view rest = line.substr(pos);
  RegValue v;
  auto starts = [&](std::string_view p) {
    if (rest.substr(0, p.size()) != p) return false;
    rest.remove_prefix(p.size());
    return true;
  };
  if (starts("=s:\"")) {
    v.type = RegType::String;
    size_t p = 0;
    if (!unescape(rest, p, '"', v.data, what)) return false;
    if (p + 1 != rest.size()) {
      what = "text after the closing quote";
      return false;
    }
  } else if (starts("=dword:")) {
    v.type = RegType::Dword;
    if (rest.empty() || rest.size() > 8) {
      what = "a dword needs 1 to 8 hex digits";
      return false;
    }
    std::uint32_t d = 0;
    for (char c : rest) {
      int h = hexDigit(c);
      if (h < 0) {
        what = "bad hex digit in a dword";
        return false;
      }
      d = d * 16 + static_cast<std::uint32_t>(h);
    }
    v.dword = d;
  } else if (starts("=hex:")) {
    v.type = RegType::Binary;
    if (rest.size() % 2 != 0) {
      what = "odd number of hex digits";
      return false;
    }
    if (!fromHex(rest, v.data)) {
      what = "bad hex digit in binary data";
      return false;
    }
  } else {
    what = "expected =s:\"...\", =dword: or =hex: after the value name";
    return false;
  }
  key.setValue(name, v);
  return true;
}

// Parses the store text; on failure `err` is "file:line: what".
std::unique_ptr<Key> parse(std::string_view text, const std::string& file, std::string& err) {
  auto root = std::make_unique<Key>();
  Key* cur = nullptr;
  size_t lineNo = 0;
  size_t pos = 0;
  const char* what = nullptr;
  while (pos < text.size()) {
    ++lineNo;
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) {
      what = "incomplete last line (the file is cut short)";
      break;
    }
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') {
        what = "a key line must end in ']'";
        break;
      }
      std::string_view inner = line.substr(1, line.size() - 2);
      if (inner.empty()) {
        what = "empty key path";
        break;
      }
      // Split on the literal separators first, then undo the escapes of each part.
      Key* k = root.get();
      size_t start = 0;
      bool ok = true;
      while (ok) {
        size_t sep = inner.find('\\', start);
        std::string_view part = inner.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
        std::string name;
        if (part.empty()) {
          what = "empty part in a key path";
          ok = false;
        } else if (!unescapeAll(part, name, what)) {
          ok = false;
        } else {
          k = k->sub(name);
        }
        if (sep == std::string_view::npos) break;
        start = sep + 1;
      }
      if (!ok) break;
      cur = k;
      continue;
    }
    if (line[0] == '"') {
      if (!cur) {
        what = "a value before the first key line";
        break;
      }
      if (!parseValueLine(line, *cur, what)) break;
      continue;
    }
    what = "unrecognised line";
    break;
  }
  if (what) {
    err = file + ":" + std::to_string(lineNo) + ": " + what;
    return nullptr;
  }
  return root;
}

// ---- store access ----

struct Cache {
  std::string path;
  std::string content;
  std::shared_ptr<const Key> tree;   // null when the content is bad
  std::string err;
};

std::mutex gCacheMutex;
Cache gCache[2];

Cache& cacheFor(RegRoot root) { return gCache[root == RegRoot::CurrentUser ? 0 : 1]; }

// Reads the file in one go. REG_OK with the content (empty when missing).
int readStore(const std::string& path, std::string& content) {
  content.clear();
  int fd = ::open(toOsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return REG_OK;
    tLastError = path + ": cannot open (" + std::strerror(errno) + ")";
    return REG_IO_ERROR;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      tLastError = path + ": cannot read (" + std::strerror(errno) + ")";
      ::close(fd);
      return REG_IO_ERROR;
    }
    if (n == 0) break;
    content.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return REG_OK;
}

// Keeps a copy of a bad store beside it (once per distinct content).
void keepBadCopy(const std::string& path, const std::string& content, const std::string& err) {
  std::string bad = path + ".bad";
  auto old = readFile(bad);
  if (!old || *old != content) writeFileAtomic(bad, content, 0600);
  debugLog("registry: %s; kept a copy as %s", err.c_str(), bad.c_str());
}

// Parses `content` of `path`, through the cache. REG_OK or REG_BAD_STORE.
int parsed(RegRoot root, const std::string& path, std::string&& content, std::shared_ptr<const Key>& tree) {
  std::lock_guard<std::mutex> lk(gCacheMutex);
  Cache& c = cacheFor(root);
  if (c.path != path || c.content != content) {
    std::string err;
    std::unique_ptr<Key> t = parse(content, path, err);
    c.path = path;
    c.content = std::move(content);
    c.tree = std::move(t);
    c.err = err;
    if (!c.tree) keepBadCopy(path, c.content, c.err);
  }
  if (!c.tree) {
    tLastError = c.err;
    return REG_BAD_STORE;
  }
  tree = c.tree;
  return REG_OK;
}

int loadForRead(RegRoot root, std::shared_ptr<const Key>& tree) {
  std::string path = regStorePath(root);
  std::string content;
  int st = readStore(path, content);
  if (st != REG_OK) return st;
  return parsed(root, path, std::move(content), tree);
}

// Applies `change` to the current store under the store's lock and writes
// the result. `change` returns REG_OK when the store is to be written.
template <typename F>
int update(RegRoot root, F change) {
  std::string path = regStorePath(root);
  unsigned fileMode = root == RegRoot::CurrentUser ? 0600 : 0644;
  std::string dir = pathDir(path);
  if (!dir.empty() && !isDirectory(dir) && !makeDirs(dir, root == RegRoot::CurrentUser ? 0700 : 0755)) {
    tLastError = dir + ": cannot create the folder";
    return REG_IO_ERROR;
  }
  int lockFd = ::open(toOsPath(path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) {
    tLastError = path + ".lock: cannot open (" + std::strerror(errno) + ")";
    return REG_IO_ERROR;
  }
  int r;
  do {
    r = ::flock(lockFd, LOCK_EX);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    tLastError = path + ".lock: cannot lock (" + std::strerror(errno) + ")";
    ::close(lockFd);
    return REG_IO_ERROR;
  }
  std::string content;
  int st = readStore(path, content);
  std::shared_ptr<const Key> current;
  if (st == REG_OK) st = parsed(root, path, std::move(content), current);
  if (st == REG_OK) {
    std::unique_ptr<Key> next = current->clone();
    st = change(*next);
    if (st == REG_OK) {
      std::string text = serialize(*next);
      if (!writeFileAtomic(path, text, fileMode)) {
        tLastError = path + ": cannot write (" + std::strerror(static_cast<int>(lastError())) + ")";
        st = REG_IO_ERROR;
      } else {
        std::lock_guard<std::mutex> lk(gCacheMutex);
        Cache& c = cacheFor(root);
        c.path = path;
        c.content = std::move(text);
        c.tree = std::shared_ptr<const Key>(std::move(next));
        c.err.clear();
      }
    }
  }
  ::close(lockFd);   // drops the lock
  return st;
}

int setValues(RegRoot root, std::string_view key, const std::vector<std::pair<std::string, RegValue>>& values) {
  std::vector<std::string> parts;
  if (!splitKey(key, parts) || parts.empty()) {
    tLastError = "bad key path";
    return REG_BAD_ARG;
  }
  return update(root, [&](Key& tree) {
    Key* k = &tree;
    for (const std::string& p : parts) k = k->sub(p);
    for (const auto& [name, v] : values) k->setValue(name, v);
    return static_cast<int>(REG_OK);
  });
}

// The value's bytes as the Windows registry would hand them out: a string
// with its terminating NUL, a DWORD as four little-endian bytes.
std::string valueBytes(const RegValue& v) {
  switch (v.type) {
    case RegType::String: return v.data + '\0';
    case RegType::Dword: {
      std::string b(4, '\0');
      for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>((v.dword >> (8 * i)) & 0xFF);
      return b;
    }
    case RegType::Binary: return v.data;
  }
  return v.data;
}

// A profile DWORD: at most four bytes of a value of any type.
std::optional<std::uint32_t> profileDwordFrom(RegRoot root, std::string_view key, std::string_view name) {
  RegValue v;
  if (regGetValue(root, key, name, v) != REG_OK) return std::nullopt;
  if (v.type == RegType::Dword) return v.dword;
  std::string b = valueBytes(v);
  if (b.size() > 4) return std::nullopt;
  std::uint32_t d = 0;
  for (size_t i = 0; i < b.size(); ++i) d |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])) << (8 * i);
  return d;
}

std::optional<std::string> profileStringFrom(RegRoot root, std::string_view key, std::string_view name) {
  RegValue v;
  if (regGetValue(root, key, name, v) != REG_OK) return std::nullopt;
  if (v.type == RegType::String) return v.data;
  std::string b = valueBytes(v);
  return b.substr(0, b.find('\0'));
}

// Loads the store and finds `key` in it; `tree` keeps `found` alive. The root
// itself (an empty path) is refused unless `rootAllowed`.
int findKey(RegRoot root, std::string_view key, bool rootAllowed, std::shared_ptr<const Key>& tree,
            const Key*& found) {
  std::vector<std::string> parts;
  if (!splitKey(key, parts) || (!rootAllowed && parts.empty())) return REG_BAD_ARG;
  int st = loadForRead(root, tree);
  if (st != REG_OK) return st;
  found = walk(tree.get(), parts);
  return found ? REG_OK : REG_NOT_FOUND;
}

}  // namespace

std::string regStorePath(RegRoot root) {
  if (root == RegRoot::CurrentUser) return pathJoin(userDir(), "user.reg");
  return pathJoin(installDir(), "etc/machine.reg");
}

int regSetString(RegRoot root, std::string_view key, std::string_view name, std::string_view value) {
  RegValue v;
  v.type = RegType::String;
  v.data = std::string(value);
  return regSetValue(root, key, name, v);
}

int regSetDword(RegRoot root, std::string_view key, std::string_view name, std::uint32_t value) {
  RegValue v;
  v.type = RegType::Dword;
  v.dword = value;
  return regSetValue(root, key, name, v);
}

int regSetBinary(RegRoot root, std::string_view key, std::string_view name, std::string_view bytes) {
  RegValue v;
  v.type = RegType::Binary;
  v.data = std::string(bytes);
  return regSetValue(root, key, name, v);
}

int regSetValue(RegRoot root, std::string_view key, std::string_view name, const RegValue& v) {
  return setValues(root, key, {{std::string(name), v}});
}

int regSetValues(RegRoot root, std::string_view key, const std::vector<std::pair<std::string, RegValue>>& values) {
  return setValues(root, key, values);
}

int regGetValue(RegRoot root, std::string_view key, std::string_view name, RegValue& out) {
  std::shared_ptr<const Key> tree;
  const Key* k = nullptr;
  int st = findKey(root, key, false, tree, k);
  if (st != REG_OK) return st;
  const Value* v = k->findValue(name);
  if (!v) return REG_NOT_FOUND;
  out = v->v;
  return REG_OK;
}

std::optional<std::string> regGetString(RegRoot root, std::string_view key, std::string_view name) {
  RegValue v;
  if (regGetValue(root, key, name, v) != REG_OK || v.type != RegType::String) return std::nullopt;
  return v.data;
}

std::optional<std::uint32_t> regGetDword(RegRoot root, std::string_view key, std::string_view name) {
  RegValue v;
  if (regGetValue(root, key, name, v) != REG_OK || v.type != RegType::Dword) return std::nullopt;
  return v.dword;
}

std::optional<std::string> regGetBinary(RegRoot root, std::string_view key, std::string_view name) {
  RegValue v;
  if (regGetValue(root, key, name, v) != REG_OK || v.type != RegType::Binary) return std::nullopt;
  return v.data;
}

int regEnumKeys(RegRoot root, std::string_view key, std::vector<std::string>& out) {
  out.clear();
  std::shared_ptr<const Key> tree;
  const Key* k = nullptr;
  int st = findKey(root, key, true, tree, k);
  if (st != REG_OK) return st;
  for (const auto& s : k->subs) out.push_back(s->name);
  return REG_OK;
}

int regEnumValues(RegRoot root, std::string_view key, std::vector<std::string>& out) {
  out.clear();
  std::shared_ptr<const Key> tree;
  const Key* k = nullptr;
  int st = findKey(root, key, true, tree, k);
  if (st != REG_OK) return st;
  for (const Value& v : k->values) out.push_back(v.name);
  return REG_OK;
}

bool regKeyExists(RegRoot root, std::string_view key) {
  std::shared_ptr<const Key> tree;
  const Key* k = nullptr;
  return findKey(root, key, true, tree, k) == REG_OK;
}

int regCreateKey(RegRoot root, std::string_view key) {
  std::vector<std::string> parts;
  if (!splitKey(key, parts) || parts.empty()) return REG_BAD_ARG;
  // An existing key needs no write.
  if (regKeyExists(root, key)) return REG_OK;
  return update(root, [&](Key& tree) {
    Key* k = &tree;
    for (const std::string& p : parts) k = k->sub(p);
    return static_cast<int>(REG_OK);
  });
}

int regDeleteValue(RegRoot root, std::string_view key, std::string_view name) {
  std::vector<std::string> parts;
  if (!splitKey(key, parts) || parts.empty()) return REG_BAD_ARG;
  return update(root, [&](Key& tree) {
    Key* k = walk(&tree, parts);
    if (!k) return static_cast<int>(REG_NOT_FOUND);
    for (auto it = k->values.begin(); it != k->values.end(); ++it)
      if (detail::equalsCaseBlind(it->name, name)) {
        k->values.erase(it);
        return static_cast<int>(REG_OK);
      }
    return static_cast<int>(REG_NOT_FOUND);
  });
}

int regDeleteKey(RegRoot root, std::string_view key) {
  std::vector<std::string> parts;
  if (!splitKey(key, parts) || parts.empty()) return REG_BAD_ARG;
  return update(root, [&](Key& tree) {
    std::vector<std::string> parentParts(parts.begin(), parts.end() - 1);
    Key* parent = walk(&tree, parentParts);
    if (!parent) return static_cast<int>(REG_NOT_FOUND);
    for (auto it = parent->subs.begin(); it != parent->subs.end(); ++it)
      if (detail::equalsCaseBlind((*it)->name, parts.back())) {
        parent->subs.erase(it);
        return static_cast<int>(REG_OK);
      }
    return static_cast<int>(REG_NOT_FOUND);
  });
}

std::optional<std::uint32_t> regUserDword(std::string_view key, std::string_view name) {
  return regGetDword(RegRoot::CurrentUser, key, name);
}

std::optional<std::string> regUserString(std::string_view key, std::string_view name) {
  return regGetString(RegRoot::CurrentUser, key, name);
}

std::uint32_t profileDword(std::string_view key, std::string_view name, std::uint32_t def) {
  if (auto v = profileDwordFrom(RegRoot::CurrentUser, key, name)) return *v;
  if (auto v = profileDwordFrom(RegRoot::LocalMachine, key, name)) return *v;
  return def;
}

std::string profileString(std::string_view key, std::string_view name, std::string_view def) {
  if (auto v = profileStringFrom(RegRoot::CurrentUser, key, name)) return *v;
  if (auto v = profileStringFrom(RegRoot::LocalMachine, key, name)) return *v;
  return std::string(def);
}

std::string regLastError() { return tLastError; }

}  // namespace plat
