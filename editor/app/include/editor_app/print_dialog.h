// The print range dialog (template 137): what to print (source,
// translation or both) and which sentences. The print and preview commands
// open it with the sentence count and InitPrintRange's values and read
// m_range after OK.
#pragma once
#include "editor_app/print_layout.h"
#include "platform/afx/afxdlgs.h"

namespace editor {

enum PrintRangeIds : int {
  kPrintRangeTemplate = 137,
  kIdSourceOnly = 1082, kIdTranslationOnly = 1077, kIdBoth = 1079,
  kIdAllSentences = 1085, kIdNumbered = 1088,
  kIdFirstNumber = 1092, kIdLastNumber = 1096,
};

class CPrintRangeDlg : public CDialog {
 public:
  CPrintRangeDlg(unsigned sentenceCount, bool preview, const PrintRange& initial, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void OnChangeNumber();
  void OnKillFocusFirst();
  void OnKillFocusLast();

  unsigned m_count;
  bool m_preview;
  PrintRange m_range;

 private:
  unsigned number(int id) const;
  void setNumber(int id, unsigned value);
  bool initialising_ = false;
  DECLARE_MESSAGE_MAP()
};

// What the printing virtuals share within the process: the layout and the
// sentences chosen, and the flag the preview's print button sets so that
// the print command prints at once.
struct PrintState {
  int layout = kPrintBoth;
  int first = 1, last = 0;
  bool skipDialog = false;
};

// The print (preview false) and preview commands before the framework runs:
// true to go on with state's layout and range. Printing with the skip flag
// set goes on at once and clears it; otherwise the range dialog asks.
bool ChoosePrintRange(PrintState& state, unsigned sentenceCount, const PrintRange& initial, bool preview,
                      CWnd* parent = nullptr);

}  // namespace editor
