// What the inflection and function-word sources share among themselves.
#pragma once
#include "engine/inf.h"

// The master table of built-in function words (inf_funcwords.cpp).
const FuncWordRec* infFuncWordTable(int* count);

// Row of BOS and the column of 、 (kept here so the check needs no other header).
constexpr unsigned R_BOS_ROW = 1;
constexpr unsigned kCommaColumn = 83;
