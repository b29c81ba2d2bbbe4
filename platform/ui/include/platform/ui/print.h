// Printing: a printer DC draws on PDF pages, A4 at 600 dots per inch, with
// the fonts embedded. The document goes to a temporary name beside its
// output file and is renamed into place at EndDoc; AbortDoc (or DeleteDC
// before EndDoc) removes it, so a failed job never leaves a half file.
#pragma once
#include "platform/ui/gdi.h"

struct DOCINFOA {
  int cbSize = sizeof(DOCINFOA);
  const char* lpszDocName = nullptr;
  const char* lpszOutput = nullptr;   // the PDF file; null: the output given to CreateDCA
  const char* lpszDatatype = nullptr;
  DWORD fwType = 0;
};

constexpr int kPrintDpi = 600;
constexpr int kA4WidthDots = 4961;    // 210 mm
constexpr int kA4HeightDots = 7016;   // 297 mm

// The PDF printer: any driver or device name gives it; `output` is the
// default file of its documents.
HDC CreateDCA(const char* driver, const char* device, const char* output, const void* devMode);
int StartDocA(HDC hdc, const DOCINFOA* di);   // > 0 on success
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
