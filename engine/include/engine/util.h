// Small routines shared by the engine's modules: searching and sorting,
// Shift-JIS width conversion, number parsing, and two handler registries.
#pragma once
#include <cstddef>

using BsearchCompare = int (*)(const void* key, const void* element);
using SortCompare = int (*)(const void* a, const void* b);

// Binary search over a sorted array. Without a match, *lower is the last
// element below the key (NULL when none) and *position the first element above
// it (NULL when none; the first element when the array is empty). With a match
// both are the match.
const void* bsearchAny(const void* base, size_t elementSize, int count, const void* key,
                       BsearchCompare compare, const void** lower, const void** position);
// The same, with a match moved back to the first of its run of equal elements.
const void* bsearchFirst(const void* base, size_t elementSize, int count, const void* key,
                         BsearchCompare compare, const void** lower, const void** position);

// Top-down merge sort; ranges at recursion depth >= depthLimit are sorted by
// selection sort. 0, or -1000 when the scratch buffer cannot be allocated.
int mergeSort(int depthLimit, void* base, int count, SortCompare compare, size_t elementSize);

int strCmpBytes(const char* a, const char* b);
int strNCmpBytes(const char* a, const char* b, size_t n);

// Shift-JIS width conversion. The destination of sjisToFullWidth needs room for
// twice the source length plus one; that of sjisToHalfWidth for the source length plus one.
int sjisToFullWidth(const char* source, char* destination);
int sjisToHalfWidth(const char* source, char* destination);
bool sjisIsTrail(const char* textStart, const char* position);
const char* sjisFindLast(const char* text, int byte);
unsigned short swap16(unsigned short value);

// Number parsing: "0x.." hexadecimal, "0.." octal, else decimal; at most 30
// characters. Returns the count of characters read.
int parseNumber(const char* text, int* value);
int parseDec(const char* text, int* value);
int parseOct(const char* text, int* value);
int parseHex(const char* text, int* value);
int asciiLower(int c);

const char* strFindAnyOf(const char* text, const char* set);
const char* strFindChar(const char* text, int byte);
char* strDupAlloc(const char* text);  // malloc'd copy; free() it; NULL for NULL
void memFillByte(void* area, int byte, size_t length);
// Moves the bytes [first, last) up by n bytes (to [first + n, last + n)).
void memOpenGap(char* first, char* last, size_t n);

// Two registries of at most 16 (key, handler) pairs each.
using CbHandler = int (*)(void* argument);
int cbSetQueryHandler(int key, CbHandler handler);
int cbSetTextHandler(int key, CbHandler handler);
CbHandler cbGetQueryHandler(int key);
CbHandler cbGetTextHandler(int key);
