// HTML block reader: splits the segmenter's cleaned text into blocks of
// translatable text (inline markup as protected "\[" ... "\]" spans) and the
// markup around them.
#pragma once
#include "textlib/segment.h"

namespace textlib {

constexpr int kHtmlOutsideText = 1;  // text outside headings and anchors is translatable
constexpr int kHtmlProtectEach = 2;  // every anchor, image and inline tag is its own span
constexpr int kHtmlKeepInline = 4;   // font and inline tags become spans instead of going away

int HtmlReaderSetOptions(Segmenter* s, int options, const char* baseRef);
int HtmlReadBlock(Segmenter* s, Paragraph* p);
int HtmlEntityLength(const char* text);
// Length of a program-code span at '<' to protect whole; none in this editor.
int CodeSpanLength(const char* text);
int HtmlIsBlockBreak(const HtmlReaderState* st, int tagIndex);

}  // namespace textlib
