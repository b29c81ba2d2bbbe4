// The dictionary page: list operations on the dictionary list of
// theSettings, and the page that shows them.
#include "editor_app/dic_page.h"

#include <algorithm>
#include <array>

#include "editor_app/messages.h"
#include "editor_app/profile.h"
#include "platform/afx/afxcdlg.h"
#include "platform/afx/afxresource.h"
#include "platform/fs.h"
#include "platform/ui/gdi.h"
#include "textlib/sjis.h"

namespace editor {

namespace {

constexpr unsigned kMsgCreateUserDic = 40411;
constexpr unsigned kMsgNotADictionary = 40412;
constexpr unsigned kMsgAlreadyListed = 40414;
constexpr unsigned kMsgBasicDictionary = 40415;

constexpr UINT kIdList = 1040, kIdOpen = 1046, kIdClose = 1000, kIdWriteDic = 1054;
constexpr UINT kIdUpUp = 1059, kIdUp = 1062, kIdDown = 1065, kIdDownDown = 1068;
constexpr int kDefaultSlots = 11;

// The compare takes one length for both names, so the sizes must be equal first. The upper limit
// keeps the 16-bit cast exact: a size of 65536 would turn into 0.
bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && a.size() <= 0xFFFF &&
         textlib::SjisCompareNoCase(a.c_str(), b.c_str(), static_cast<std::uint16_t>(a.size())) == 1;
}

// Where the extension of the path's last name starts (its dot), or npos.
std::size_t extensionAt(const std::string& path) {
  std::size_t name = path.find_last_of("/\\");
  name = name == std::string::npos ? 0 : name + 1;
  // A dot before the last separator belongs to a folder: in "a.b/c" the dot is at 1 and the name
  // starts at 4, so there is no extension.
  std::size_t dot = path.rfind('.');
  return dot == std::string::npos || dot < name ? std::string::npos : dot;
}

// The order buttons' bitmaps by name, as res/sheet.rc numbers them.
struct OrderBitmap { const char* name; UINT id; };
constexpr OrderBitmap kOrderBitmaps[] = {
    {"UPUPU", 3100},     {"UPUPD", 3101},     {"UPUPF", 3102},     {"UPU", 3103},
    {"UPD", 3104},       {"UPF", 3105},       {"DOWNU", 3106},     {"DOWND", 3107},
    {"DOWNF", 3108},     {"DOWNDOWNU", 3109}, {"DOWNDOWND", 3110}, {"DOWNDOWNF", 3111},
};

// Gives null for an unknown name or an absent image. The caller owns the bitmap and has to delete
// it.
HBITMAP loadOrderBitmap(const std::string& name) {
  for (const OrderBitmap& b : kOrderBitmaps) {
    if (name != b.name) continue;
    const afx::ImageRes* img = afx::findImage(b.id);
    return img ? ui::bitmapFromPng(img->bytes, img->size) : nullptr;
  }
  return nullptr;
}

}  // namespace

// ---- list operations ----------------------------------------------------------------

std::string DicListEditor::FormatDicEntry(const CDicItem& item) {
  switch (item.kind) {
    case kDicWrite: return item.path + " : ユーザ辞書(書込み)";
    case kDicUser: return item.path + " : ユーザ辞書";
    case kDicTechnical: return item.path + " : 専門語辞書";
    case kDicOldUser: return item.path + " : 旧ユーザ辞書";
    default: return item.path;
  }
}

std::string DicListEditor::RemoveExtension(const std::string& path) {
  std::size_t dot = extensionAt(path);
  return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string DicListEditor::AddDefaultExtension(const std::string& path) {
  std::size_t dot = extensionAt(path);
  if (dot == std::string::npos) return path + ".JDC";
  return dot + 1 == path.size() ? path + "JDC" : path;   // "x." has an empty extension
}

std::vector<std::string> DicListEditor::Lines() const {
  std::vector<std::string> lines;
  for (int i = 0; i + 1 < Size(); ++i) lines.push_back(FormatDicEntry(list_[static_cast<std::size_t>(i)]));
  lines.emplace_back();
  return lines;
}

// Returns the line to select afterwards: the new entry's, that of the entry already holding the
// name, or sel unchanged when the file is refused or the user declines.
int DicListEditor::Open(const std::string& chosen, int sel) {
  if (chosen.empty()) return sel;
  std::string path = AddDefaultExtension(chosen);
  // Windows names are case-blind: "x.JDC" is the "x.jdc" on disk, whose
  // name then goes into the list, so no second dictionary is made.
  if (std::optional<std::string> onDisk = plat::resolveCase(path)) path = *onDisk;
  // The list keeps names without extension, so the duplicate test and the new entry use name,
  // while query_ gets the full path.
  const std::string name = RemoveExtension(path);
  for (int i = 0; i < Size(); ++i) {
    if (list_[static_cast<std::size_t>(i)].kind != kDicEnd && sameName(list_[static_cast<std::size_t>(i)].path, name)) {
      MessageBoxWarning(kMsgAlreadyListed);
      return i;
    }
  }
  // With no query function the kind stays kDicEnd, which is refused below as not being a
  // dictionary.
  int kind = query_ ? query_(path) : kDicEnd;
  if (kind == kDicBasic) {
    MessageBoxWarning(kMsgBasicDictionary);
    return sel;
  }
  if (kind == kDicMissing) {
    if (!AskYesNo(kMsgCreateUserDic)) return sel;
    kind = kDicWrite;   // the server creates the file when the list is applied
  }
  if (kind == kDicEnd) {
    MessageBoxWarning(kMsgNotADictionary);
    return sel;
  }
  // No selection (-1) inserts at the top. The upper bound keeps the end entry last: with four
  // items and sel 3, the new one goes to 3 and the end entry moves to 4.
  int pos = std::clamp(sel >= 0 ? sel : 0, 0, std::max(Size() - 1, 0));
  list_.insert(list_.begin() + pos, CDicItem{name, kind});
  // Goes through SetWriteDic although the kind is set already, because the former write dictionary
  // must become a plain user one.
  if (kind == kDicWrite) SetWriteDic(pos);
  if (Size() > kDicPageMaxEntries) {
    buttons.open = false;
    buttons.close = true;
  }
  SelectionChanged(pos);
  return pos;
}

// Basic and end entries stay in the list. The index normally stays as it was and so points to the
// entry that moved up. When the write dictionary is removed, the first user dictionary takes over
// its role and becomes the selected line.
int DicListEditor::Close(int sel) {
  if (!isDictionaryLine(sel) || list_[static_cast<std::size_t>(sel)].kind == kDicBasic) return sel;
  const int kind = list_[static_cast<std::size_t>(sel)].kind;
  list_.erase(list_.begin() + sel);
  buttons.open = true;
  if (kind == kDicWrite) {
    // Example: write, technical, user, end with sel 0 leaves technical, user, end; the user entry
    // at 1 becomes the write dictionary and 1 is returned.
    for (int i = 0; i + 1 < Size(); ++i)
      if (list_[static_cast<std::size_t>(i)].kind == kDicUser) return SetWriteDic(i);
  }
  return sel;
}

// The target index counts after the removal. Moving 1 to 2 in a, b, c, end first gives a, c, end
// and then a, c, b, end. Returning it lets the selection follow the moved entry.
int DicListEditor::move(int from, int to) {
  CDicItem item = list_[static_cast<std::size_t>(from)];
  list_.erase(list_.begin() + from);
  list_.insert(list_.begin() + to, item);
  return to;
}

int DicListEditor::Up(int sel) { return sel > 0 && isDictionaryLine(sel) ? move(sel, sel - 1) : sel; }
int DicListEditor::UpUp(int sel) { return sel > 0 && isDictionaryLine(sel) ? move(sel, 0) : sel; }
int DicListEditor::Down(int sel) { return sel >= 0 && sel < Size() - 2 ? move(sel, sel + 1) : sel; }
int DicListEditor::DownDown(int sel) { return sel >= 0 && sel < Size() - 2 ? move(sel, Size() - 2) : sel; }

int DicListEditor::WriteDic(int sel) { return isDictionaryLine(sel) ? SetWriteDic(sel) : sel; }

// Keeps at most one write dictionary by demoting any present one before n is promoted. An n
// outside the list leaves none.
int DicListEditor::SetWriteDic(int n) {
  for (CDicItem& d : list_)
    if (d.kind == kDicWrite) d.kind = kDicUser;
  if (n >= 0 && n < Size()) list_[static_cast<std::size_t>(n)].kind = kDicWrite;
  return n;
}

// Rebuilds the list from top to bottom as the accepted defaults in slot order, then the standard
// user dictionary, then the basic entries and the end entry that were kept.
int DicListEditor::ResetDefaults(const std::string& root, const std::vector<std::string>& defaults) {
  std::erase_if(list_, [](const CDicItem& d) { return d.kind != kDicBasic && d.kind != kDicEnd; });
  // Lines, Down and Open count on a closing end entry, so it is put back if absent.
  if (list_.empty() || list_.back().kind != kDicEnd) list_.push_back(CDicItem{"", kDicEnd});
  // Nothing is put between the two parts, so root has to bring its own trailing separator.
  list_.insert(list_.begin(), CDicItem{root + "dic/user", kDicWrite});
  std::array<std::string, kDefaultSlots> slots;
  for (std::size_t i = 0; i < defaults.size() && i < 4; ++i) slots[i] = defaults[i];
  // Of equal names the one in the lowest slot stays.
  for (int i = kDefaultSlots - 1; i >= 0; --i) {
    std::string& s = slots[static_cast<std::size_t>(i)];
    if (s.empty()) continue;
    // Slots are visited from the highest down, and a cleared one no longer matches. With "a", "b",
    // "a", slot 2 finds slot 0 and is cleared; slot 0 then finds no equal and stays.
    for (int j = 0; j < kDefaultSlots; ++j) {
      if (j != i && sameName(s, slots[static_cast<std::size_t>(j)])) {
        s.clear();
        break;
      }
    }
  }
  // Each entry is inserted at the front, so going backwards leaves slot 0 on top.
  for (int i = kDefaultSlots - 1; i >= 0; --i) {
    const std::string& s = slots[static_cast<std::size_t>(i)];
    if (s.empty()) continue;
    int kind = query_ ? query_(AddDefaultExtension(s)) : kDicEnd;
    // A missing file is taken as a write dictionary without asking, unlike in Open. SetWriteDic
    // then demotes the earlier holder, so the lowest slot of that kind ends up as the write
    // dictionary.
    if (kind == kDicMissing) kind = kDicWrite;
    if (kind != kDicWrite && kind != kDicUser && kind != kDicTechnical) continue;
    list_.insert(list_.begin(), CDicItem{s, kind});
    if (kind == kDicWrite) SetWriteDic(0);
  }
  // Both flags start on; SelectionChanged then corrects them for the top entry and the list's
  // size.
  buttons.open = buttons.close = true;
  SelectionChanged(0);
  return 0;
}

// Only sets flags; the page's refresh carries them to the buttons. Write is offered for plain user
// dictionaries alone. A sel outside the list leaves close and write as they were, and open is only
// ever switched off here.
void DicListEditor::SelectionChanged(int sel) {
  if (sel >= 0 && sel < Size()) {
    switch (list_[static_cast<std::size_t>(sel)].kind) {
      case kDicEnd:
      case kDicBasic: buttons.close = buttons.write = false; break;
      case kDicWrite:
      case kDicTechnical:
      case kDicOldUser: buttons.close = true; buttons.write = false; break;
      case kDicUser: buttons.close = buttons.write = true; break;
      default: break;
    }
  }
  if (Size() > kDicPageMaxEntries) buttons.open = false;
}

// ---- the order buttons -----------------------------------------------------------

COrderButton::~COrderButton() {
  for (HBITMAP& b : bitmaps_) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
}

// Can be called again: a window already attached is not subclassed twice, and old bitmaps are
// deleted before being replaced. FALSE can also mean that just one bitmap is absent; those found
// are still kept.
BOOL COrderButton::Attach(CWnd* page, UINT id, const char* name) {
  if (!m_hWnd && !SubclassDlgItem(id, page)) return FALSE;
  const char* suffix[3] = {"U", "D", "F"};
  BOOL all = TRUE;
  for (int i = 0; i < 3; ++i) {
    if (bitmaps_[i]) DeleteObject(bitmaps_[i]);
    // "UPUP" and "D" give "UPUPD", the name looked up in kOrderBitmaps.
    bitmaps_[i] = loadOrderBitmap(std::string(name) + suffix[i]);
    if (!bitmaps_[i]) all = FALSE;
  }
  return all;
}

BEGIN_MESSAGE_MAP(COrderButton, CButton)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void COrderButton::OnPaint() {
  PAINTSTRUCT ps;
  if (HDC dc = BeginPaint(m_hWnd, &ps)) {
    ::RECT c;
    GetClientRect(&c);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &c, face);
    DeleteObject(face);
    // The focus picture is used only if it was loaded; otherwise the normal one is drawn.
    HBITMAP b = bitmaps_[GetFocus() == this && bitmaps_[2] ? 2 : 0];
    if (b) {
      BITMAP info{};
      GetObjectA(b, sizeof info, &info);
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, b);
      // The picture is centred and cut to the button, not scaled: 20 pixels in a width of 30 start
      // at 5.
      int w = std::min<int>(info.bmWidth, c.right), h = std::min<int>(info.bmHeight, c.bottom);
      BitBlt(dc, (c.right - w) / 2, (c.bottom - h) / 2, w, h, mem, 0, 0, SRCCOPY);
      // The bitmap must leave the memory DC before that is deleted, since a bitmap still selected
      // into a DC cannot be deleted later.
      SelectObject(mem, old);
      DeleteDC(mem);
    }
    EndPaint(m_hWnd, &ps);
  }
}

// ---- the page ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDicPage, CPropertyPage)
  ON_BN_CLICKED(kIdOpen, OnOpen)
  ON_BN_CLICKED(kIdClose, OnCloseDic)
  ON_BN_CLICKED(kIdUpUp, OnUpUp)
  ON_BN_CLICKED(kIdUp, OnUp)
  ON_BN_CLICKED(kIdDown, OnDown)
  ON_BN_CLICKED(kIdDownDown, OnDownDown)
  ON_BN_CLICKED(kIdWriteDic, OnWriteDic)
  ON_LBN_SELCHANGE(kIdList, OnSelchangeDicList)
END_MESSAGE_MAP()

CDicPage::CDicPage()
    : CPropertyPage(kTemplate),
      editor_(theSettings.m_dictionaries, [](const std::string& p) { return theSettings.QueryDictionaryKind(p); }) {
  // OnOpen asks this member for the file name, so another source can be set in place of the
  // dialog.
  chooseFile = [this] { return runFileDialog(); };
}

void CDicPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kIdList, m_list);
}

BOOL CDicPage::OnInitDialog() {
  m_shown = 1;
  // Copied before the page allows any edit, for OnCancel to put back.
  theSettings.m_savedDictionaries = theSettings.m_dictionaries;
  // The base call runs DoDataExchange, which binds m_list; refresh does nothing until then.
  CPropertyPage::OnInitDialog();
  m_upUp.Attach(this, kIdUpUp, "UPUP");
  m_up.Attach(this, kIdUp, "UP");
  m_down.Attach(this, kIdDown, "DOWN");
  m_downDown.Attach(this, kIdDownDown, "DOWNDOWN");
  editor_.buttons = DicButtons{};
  if (editor_.Size() > kDicPageMaxEntries) {
    editor_.buttons.open = false;
    editor_.buttons.close = true;
  }
  refresh(-1);
  return TRUE;
}

void CDicPage::OnCancel() {
  // A property sheet creates a page when it is first shown. For a page never opened no copy was
  // taken, and restoring would overwrite the list with an unrelated one.
  if (m_shown) theSettings.m_dictionaries = theSettings.m_savedDictionaries;
  CPropertyPage::OnCancel();
}

// Rebuilds lines and button states from the editor, so each operation has to finish before this
// call. Without a list window it returns at once; the list itself has been changed by then.
void CDicPage::refresh(int sel) {
  if (!m_list.m_hWnd) return;
  m_list.ResetContent();
  for (const std::string& line : editor_.Lines()) m_list.AddString(line.c_str());
  m_list.SetCurSel(sel);
  m_list.Invalidate();
  const std::pair<UINT, bool> states[] = {
      {kIdOpen, editor_.buttons.open}, {kIdClose, editor_.buttons.close}, {kIdWriteDic, editor_.buttons.write}};
  for (const auto& [id, on] : states)
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

// Each operation takes the selected line and returns the one to select next, which refresh then
// shows.
void CDicPage::run(int (DicListEditor::*op)(int)) { refresh((editor_.*op)(m_list.GetCurSel())); }

void CDicPage::OnOpen() {
  std::string chosen = chooseFile ? chooseFile() : std::string();
  if (chosen.empty()) return;
  refresh(editor_.Open(chosen, m_list.GetCurSel()));
}

void CDicPage::OnCloseDic() { run(&DicListEditor::Close); }
void CDicPage::OnUpUp() { run(&DicListEditor::UpUp); }
void CDicPage::OnUp() { run(&DicListEditor::Up); }
void CDicPage::OnDown() { run(&DicListEditor::Down); }
void CDicPage::OnDownDown() { run(&DicListEditor::DownDown); }
void CDicPage::OnWriteDic() { run(&DicListEditor::WriteDic); }

void CDicPage::OnSelchangeDicList() {
  int sel = m_list.GetCurSel();
  // The flags must be updated first, as refresh reads them. Setting the selection from code sends
  // no change notice, so refresh does not lead back here.
  editor_.SelectionChanged(sel);
  refresh(sel);
}

void CDicPage::ResetDefaults() {
  std::vector<std::string> defaults;
  // An absent key gives an empty string, which keeps the later names in their own slots.
  for (const char* key : {"DIC0", "DIC1", "DIC2", "DIC3"}) defaults.push_back(Profile::GetString("DEFAULT_DIC", key, ""));
  refresh(editor_.ResetDefaults(theSettings.m_root, defaults));
}

std::string CDicPage::runFileDialog() {
  // The folder and filter of this purpose are remembered under the key
  // USERDIC, as the editor's file dialogs remember theirs.
  std::string folder = Profile::GetString("DIR", "USERDICDIR", "");
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NONETWORKBUTTON, "辞書ﾌｧｲﾙ (*.jdc)|*.jdc||", this);
  dlg.m_ofn.lpstrTitle = "辞書を開く";
  // The dialog structure keeps only the pointer, so folder must live until DoModal returns.
  if (!folder.empty()) dlg.m_ofn.lpstrInitialDir = folder.c_str();
  dlg.m_ofn.nFilterIndex = Profile::GetInt("DIR", "USERDICFILTER", 0);
  if (dlg.DoModal() != IDOK) return "";
  std::string path = dlg.GetPathName().c_str();
  // Reached only after OK, so a cancelled dialog leaves the remembered folder and filter alone.
  Profile::Write("DIR", {ProfileValue::Text("USERDICDIR", plat::pathDir(path)),
                         ProfileValue::Int("USERDICFILTER", dlg.m_ofn.nFilterIndex)});
  return path;
}

}  // namespace editor
