// The translation-server calls the dictionary tools make, as the editor's
// server client offers them (one connection, its client id already given).
// Lengths are byte lengths; results are the server's: 0 or more for
// success, a negative EngineErrorCode for failure.
#pragma once
#include <cstdint>

class DictServer {
 public:
  virtual ~DictServer() = default;
  // The vocabulary text into buffer (*len bytes in: its capacity).
  virtual int GetDictCode(int* len, char* buffer) = 0;
  // The DicEntryImage of headword from every open dictionary (ReferDict) or
  // from the registration dictionary (GetDict); *len in: capacity, out: size.
  virtual int ReferDict(const char* headword, int* len, uint8_t* image) = 0;
  virtual int GetDict(const char* headword, int* len, uint8_t* image) = 0;
  virtual int SetDict(const char* headword, const uint8_t* image, int len) = 0;
  // The inflected forms of word: NUL-terminated strings, each framed by a
  // blank, closed by an empty one; their number.
  virtual int GetConjList(const char* kinds, const char* word, int* len, char* buffer) = 0;
};
