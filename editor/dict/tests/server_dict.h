// The dictionary calls over the real automation transport to the real
// server (vexa1je3.srv), as the editor's server client makes them.
#pragma once
#include <cstdint>
#include <string>

#include "common/names.h"
#include "dict_entry/dict_server.h"
#include "server_client.h"

namespace denttest {

class ServerDict : public DictServer, public servertest::ClientBase {
 public:
  using D = common::ServerDispid;
  // Connects, registers with Init over the installation folder and opens
  // the dictionaries the DictSpec text names.
  bool start(const std::string& install, const std::string& spec, std::string* err) {
    if (!d.CreateDispatch(common::kProgIdServerJE, err)) return false;
    std::int32_t w = 0;
    if (call(D::Init, install, 60000, &w) != 0) return false;
    id = w;
    return call(D::SetDictName, id, spec, 0) == 0;
  }
  int GetDictCode(int* len, char* buffer) override {
    std::int32_t n = *len;
    int r = call(D::GetDictCode, id, &n, ipc::DispBuffer{buffer, static_cast<std::uint32_t>(*len)});
    *len = n;
    return r;
  }
  int ReferDict(const char* head, int* len, uint8_t* image) override { return get(D::ReferDict, head, len, image); }
  int GetDict(const char* head, int* len, uint8_t* image) override { return get(D::GetDict, head, len, image); }
  int SetDict(const char* head, const uint8_t* image, int len) override {
    std::int32_t n = len;
    return call(D::SetDict, id, std::string(head),
                ipc::DispBuffer{reinterpret_cast<char*>(const_cast<uint8_t*>(image)), static_cast<std::uint32_t>(len)},
                &n);
  }
  int GetConjList(const char* kinds, const char* word, int* len, char* buffer) override {
    // The server's method takes the word first, then the kind letters.
    std::int32_t n = *len;
    int r = call(D::GetConjList, id, std::string(word), std::string(kinds), &n,
                 ipc::DispBuffer{buffer, static_cast<std::uint32_t>(*len)});
    *len = n;
    return r;
  }
  std::string translate(const std::string& text) {
    std::string english;
    translateText(text, &english, 0, 0, 1024);
    return english;
  }

 private:
  int get(D method, const char* head, int* len, uint8_t* image) {
    std::int32_t n = *len;
    int r = call(method, id, std::string(head), &n,
                 ipc::DispBuffer{reinterpret_cast<char*>(image), static_cast<std::uint32_t>(*len)});
    *len = n;
    return r;
  }
};

}  // namespace denttest
