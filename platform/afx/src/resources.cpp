// The resource tables of the program, searched newest set first, and the
// class library's own strings.
#include <strings.h>

#include <map>
#include <mutex>
#include <vector>

#include "platform/afx/afxres.h"
#include "platform/afx/afxresource.h"
#include "platform/afx/afxwin.h"

namespace afx {

namespace {

// The %1 and %2 marks are stored as they stand; looking a text up does not fill them in.
const StringRes kLibraryStrings[] = {
    {AFX_IDS_IDLEMESSAGE, "レディ"},
    {AFX_IDS_UNTITLED, "無題"},
    {ID_INDICATOR_KANA, "ｶﾅ"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_INDICATOR_OVR, "OVR"},
    {ID_INDICATOR_REC, "REC"},
    {AFX_IDP_PARSE_INT, "整数を入力してください。"},
    {AFX_IDP_PARSE_INT_RANGE, "%1 から %2 までの整数を入力してください。"},
    {AFX_IDP_PARSE_STRING_SIZE, "%1 文字以内で入力してください。"},
    {AFX_IDP_ASK_TO_SAVE, "%1 への変更を保存しますか?"},
    {AFX_IDP_FAILED_TO_OPEN_DOC, "ドキュメントを開けませんでした。"},
};

// The constructor puts the library's strings in as the first and so oldest set. It is searched
// last, which lets a registered set replace a library text by reusing its id. The mutex guards the
// vector.
struct Sets {
  std::mutex m;
  std::vector<ResourceSet> sets;
  Sets() {
    ResourceSet lib;
    lib.strings = kLibraryStrings;
    lib.stringCount = static_cast<int>(sizeof kLibraryStrings / sizeof kLibraryStrings[0]);
    sets.push_back(lib);
  }
};

// Built on first use and not deleted, so a registration made by a static initializer finds it
// ready and a lookup during exit still works.
Sets& sets() {
  static Sets* s = new Sets;
  return *s;
}

// The newest set's entry of id, searching the table each set names.
template <class T, class Table, class Count>
const T* find(UINT id, Table table, Count count) {
  Sets& s = sets();
  std::lock_guard<std::mutex> g(s.m);
  for (auto it = s.sets.rbegin(); it != s.sets.rend(); ++it) {
    // Table and count are pointers to members, so this one loop serves each kind of resource.
    // Within a set the first entry with the id wins.
    const T* t = (*it).*table;
    for (int i = 0; i < (*it).*count; ++i)
      if (t[i].id == id) return &t[i];
  }
  return nullptr;
}

}  // namespace

// The set is copied but its tables are only pointed to, so the arrays must outlive every later
// lookup.
void registerResources(const ResourceSet& set) {
  Sets& s = sets();
  std::lock_guard<std::mutex> g(s.m);
  s.sets.push_back(set);
}

// Null means an unknown id, which is different from an entry whose text is empty.
const char* findString(UINT id) {
  const StringRes* r = find<StringRes>(id, &ResourceSet::strings, &ResourceSet::stringCount);
  return r ? r->text : nullptr;
}
const MenuRes* findMenu(UINT id) { return find<MenuRes>(id, &ResourceSet::menus, &ResourceSet::menuCount); }
const AccelRes* findAccelerators(UINT id) { return find<AccelRes>(id, &ResourceSet::accels, &ResourceSet::accelCount); }
const ToolBarRes* findToolBar(UINT id) { return find<ToolBarRes>(id, &ResourceSet::toolbars, &ResourceSet::toolbarCount); }
const DialogRes* findDialog(UINT id) { return find<DialogRes>(id, &ResourceSet::dialogs, &ResourceSet::dialogCount); }
const ImageRes* findImage(UINT id) { return find<ImageRes>(id, &ResourceSet::images, &ResourceSet::imageCount); }

// Icons share the record type of images but have a table of their own, so one id may stand in
// both.
const ImageRes* findIcon(UINT id) { return find<ImageRes>(id, &ResourceSet::icons, &ResourceSet::iconCount); }

}  // namespace afx

HICON AfxLoadIcon(UINT id) {
  static std::mutex m;
  // Only icons that loaded are kept. A failed id is looked up and logged again on the next call,
  // so a set registered later can still supply it.
  static auto* loaded = new std::map<UINT, HICON>;
  std::lock_guard<std::mutex> g(m);
  if (auto it = loaded->find(id); it != loaded->end()) return it->second;
  const afx::ImageRes* res = afx::findIcon(id);
  HICON icon = res ? ui::iconFromPng(res->bytes, res->size) : nullptr;
  if (!icon) AfxLog("no icon %u in the resources", id);
  else (*loaded)[id] = icon;
  return icon;
}

namespace afx {

// Compares names without regard to ASCII case and passes over images that have no name.
const ImageRes* findImageNamed(const char* name) {
  if (!name) return nullptr;
  Sets& s = sets();
  std::lock_guard<std::mutex> g(s.m);
  for (auto it = s.sets.rbegin(); it != s.sets.rend(); ++it)
    for (int i = 0; i < it->imageCount; ++i)
      if (it->images[i].name && strcasecmp(it->images[i].name, name) == 0) return &it->images[i];
  return nullptr;
}

}  // namespace afx
