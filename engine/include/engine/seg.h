// Segment keys: the dictionary keys of a short Japanese text for registration
// in a user dictionary. The text is analysed alone against the system
// dictionaries; its content words give their dictionary forms, its function
// words keys of the form "～" + text. Keys are NUL-separated strings.
#pragma once
#include <cstdint>

#include "engine/mor.h"

constexpr int kSegTextRoom = 256;    // buffer of the prepared text
constexpr int kSegTextMax = 254;     // bytes of the caller's text analysed
constexpr int kSegWordMax = 63;      // head words and dictionary forms
constexpr int kSegFuncTextMax = 32;  // text taken from a built-in function word

// Mode of trnGetSegKeys that asks for the fuller key set.
constexpr int kSegModeFull = 1;

// Writes the keys of text into buffer, each followed by a NUL. *size holds the
// buffer size on entry and the bytes written on return; *count the number of
// keys. Returns 0; -1000 when a key does not fit (the keys written so far
// stay and are reported); -1001 for a null argument; the engine's error code
// (-1000 no memory, ...) when the analysis itself fails, with no keys.
int trnGetSegKeys(int mode, const char* text, int32_t* count, int32_t* size, char* buffer);

// The key collection of trnGetSegKeys over a phrase chain already made from
// text (count, size and buffer as there).
int trnCollectSegKeys(int mode, const PhraseNode* chain, const char* text, int32_t* count, int32_t* size,
                      char* buffer);

// Prepares text in place (room: its buffer size) and runs the morphology on it
// under a recovery point. Returns the phrase chain, or NULL; *status (when
// given) receives 0 or the error code of the failure.
PhraseNode* trnAnalyzeWord(int room, char* text, int* status = nullptr);

// Replaces every occurrence of from by to (the same byte length) in place.
// Occurrences are matched on character boundaries only.
void trnReplaceAll(char* text, const char* from, const char* to);

// Inserts one blank offset bytes into every occurrence of word, while room
// (bytes of the buffer beyond the text, its NUL included) leaves space for the
// NUL. An occurrence that ends the text gets none. Returns the room left.
int trnInsertBlanks(int room, char* text, const char* word, int offset);

// Appends key behind the *used bytes of buffer (capacity bytes in all) unless
// it is empty, exactly one hiragana character, or already there; *keys counts
// the keys. 0 (also when the key was passed over); -1000 when the key and its
// NUL do not fit.
int trnAddKey(int32_t* keys, int32_t* used, int capacity, char* buffer, const char* key);

// 1 when text is non-empty and only double-byte hiragana (0x829F-0x82F1).
int trnAllHiragana(const char* text);
