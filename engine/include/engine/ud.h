// User-dictionary entries: a head word's records read into a DicEntry,
// a DicEntry written back as records of the registration dictionary, and
// the 32,824-byte DicEntryImage that carries an entry across the server.
#pragma once
#include <cstdint>

#include "common/dic_entry.h"
#include "common/dic_entry_image.h"

struct DicContext;
using common::DicEntry;

// 1 when at least one group was filled, else 0. slot -1 reads every
// dictionary from the search start (groups merge by part of speech); a slot
// reads only that dictionary (groups kept apart by type as well).
int udGetEntry(int slot, const char* head, DicEntry* entry);

// Replaces the head word's records in a user slot by the entry's groups:
// 1; 0 when the slot holds no writable dictionary; kErrBadArgument for an
// entry that does not hold together; kErrEntryWrite when a group with
// patterns cannot be stored (its POS and type match no inflection pattern of
// the head word, or it does not fit a record). Every group is encoded before
// anything is deleted, so a refusal leaves the old records in place.
int udSetEntry(int slot, const char* head, DicEntry* entry);
int udDeleteEntry(int slot, const char* head, DicEntry* entry);  // 1

// The record writer, also the entry point of the dictionary build: encodes
// group `group` of an entry as one record of the dictionary behind context
// (local value ids are taken from, and added to, that context). Returns the
// record's used length for jdcAppend, 0 when the group has no patterns (no
// record), or -1 when it cannot be stored (no inflection pattern of its POS
// and type matches its head word, a stem past the 128-byte key window, a
// value the context cannot number, or more than capacity bytes).
int udEncodeGroup(DicContext* context, const DicEntry* entry, int group, unsigned char* out, int capacity);

// Image services: the entry of a head word as an image (0, -1002 when size
// is below 32,824, -4016 when no record was found), and an image stored
// (udSetEntry's results; -1002 for a short image, -1001 for a damaged one).
int udGetImage(int slot, const char* head, uint8_t* image, int size);
int udSetImage(int slot, const char* head, const uint8_t* image, int size);
