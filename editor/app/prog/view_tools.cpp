// The view's dictionary, example and correspondence commands: the view
// gives the commands its window, its editor control and the server client,
// and forwards its menu commands and their update rules to them.
#include "editor_app/settings.h"
#include "platform/fs.h"
#include "vexa1je3.h"

namespace vexa {

// Adapter through which the dictionary and correspondence commands reach the view. Being nested,
// it may use the view's non-public members; it borrows the view and reads m_pEdit and m_pServer
// afresh at each call.
class CBrindoView::ToolsHost : public editor::ViewToolsHost {
 public:
  explicit ToolsHost(CBrindoView* view) : view_(view) {}
  CWnd* ViewWindow() override { return view_; }
  textlib::WEdit* Editor() override { return view_->m_pEdit.get(); }
  editor::Quillsrv* Server() override { return view_->m_pServer; }
  // Sending runs the command's handler before returning; posting queues it, so the caller finishes
  // first.
  void SendViewCommand(unsigned id) override { view_->SendMessage(WM_COMMAND, id, 0); }
  void PostViewCommand(unsigned id) override { view_->PostMessage(WM_COMMAND, id, 0); }
  int LoadSentenceInfo(std::uint32_t s, std::int16_t* kind, long* length, std::uint8_t* info, std::uint8_t* in,
                       std::uint8_t* out) override {
    // Without a control the answer is -1, here and in StoreSentenceInfo.
    return view_->m_pEdit ? view_->m_pEdit->LoadSentenceInfo(s, kind, length, info, in, out) : -1;
  }
  int StoreSentenceInfo(std::uint32_t s, long length, const std::uint8_t* info, const std::uint8_t* in,
                        const std::uint8_t* out) override {
    return view_->m_pEdit ? view_->m_pEdit->StoreSentenceInfo(s, length, info, in, out) : -1;
  }
  void SetDocumentModified() override {
    if (CDocument* doc = view_->GetDocument()) doc->SetModifiedFlag(TRUE);
  }

 private:
  CBrindoView* view_;
};

// Defined here because delete needs the complete ToolsHost, which only this source defines.
void CBrindoView::ToolsHostDeleter::operator()(ToolsHost* h) const { delete h; }

void CBrindoView::createTools() {
  // The host comes first: both command objects are given its raw pointer and so rely on it staying
  // alive as long as they do.
  m_toolsHost.reset(new ToolsHost(this));
  m_dict = std::make_unique<editor::ViewDictCommands>(m_toolsHost.get());
  m_corr = std::make_unique<editor::ViewCorrespondence>(m_toolsHost.get());
  // Links the two command objects through the view, so neither needs to know the other. The
  // lambdas capture the view and must not be called after it is gone.
  m_corr->showDictionary = [this](const char* word) { ShowDictionaryDialog(word); };
  m_dict->takeReferWord = TakePendingLookupWord;
  // Gives the correspondence index only while the selection state has the correspondence bit and
  // the index is not negative. Otherwise it gives 0, which is also the result for index 0.
  m_dict->registrationPos = [this] {
    const bool shown = m_pEdit && (editor::EditorSelectionState(*m_pEdit) & textlib::kSelCorrespondence);
    return shown && m_corr->m_posIndex >= 0 ? static_cast<int>(m_corr->m_posIndex) : 0;
  };
  // The reference dictionaries lie in the second folder when it has them,
  // else beside the examples under the installation root.
  const editor::CEditorSettings& s = editor::theSettings;
  // Nothing is put between the folder and "sys", so m_commonFolder has to bring its own trailing
  // separator. An empty setting is ruled out first, or a bare "sys" would be looked up in the
  // current folder.
  const std::string second =
      !s.m_commonFolder.empty() && plat::isDirectory(s.m_commonFolder + "sys") ? s.m_commonFolder : s.m_root;
  m_dict->OpenLookup(s.m_root, second);  // the service keeps its own status
}

// The pointer tests here and below cover a command that comes before createTools has run.
void CBrindoView::OnDictionaryRefer() { if (m_dict) m_dict->OnDictionaryRefer(); }
void CBrindoView::OnDictionaryRegister() { if (m_dict) m_dict->OnDictionaryRegister(); }
void CBrindoView::OnDictionary() { if (m_dict) m_dict->OnDictionary(); }
void CBrindoView::OnExampleSearch() { if (m_dict) m_dict->OnExampleSearch(); }
void CBrindoView::OnExampleRegister() { if (m_dict) m_dict->OnExampleRegister(); }
void CBrindoView::OnOpenExampleCollection() { if (m_dict) m_dict->OnOpenExampleCollection(); }
void CBrindoView::OnWordCorrespondence() { if (m_corr) m_corr->OnWordCorrespondence(); }
void CBrindoView::OnChangeTranslation() { if (m_corr) m_corr->OnChangeTranslation(); }
void CBrindoView::OnEquivPopup() { if (m_corr) m_corr->OnEquivPopup(); }
void CBrindoView::ShowDictionaryDialog(const char* word) { if (m_dict) m_dict->ShowDictionaryDialog(word); }
void CBrindoView::ShowExampleSearch(const char* text, int mode) { if (m_dict) m_dict->ShowExampleSearch(text, mode); }
BOOL CBrindoView::EnsureDictionarySchema() { return m_dict && m_dict->EnsureDictionarySchema(); }

namespace {
// True for either kind of sentence selection. A missing control gives false, so a caller that
// negates the result gets true for it.
bool sentenceSelection(textlib::WEdit* edit) {
  return edit && (editor::EditorSelectionState(*edit) & (textlib::kSelSentences | textlib::kSelWholeSentences));
}
}  // namespace

void CBrindoView::OnUpdateR3(CCmdUI* ui) { ui->Enable(m_runState == 0 && !sentenceSelection(m_pEdit.get())); }

void CBrindoView::OnUpdateR4(CCmdUI* ui) {
  // EnableIfIdle is called with no menu item, just for its answer, which is combined with the
  // selection test before ui is set once.
  ui->Enable(EnableIfIdle(nullptr) && m_pEdit && editor::EditorSelectionKind(*m_pEdit) != 2);
}

void CBrindoView::OnUpdateDictionary(CCmdUI* ui) {
  // Reads m_runState directly where OnUpdateR4 asks EnableIfIdle; the selection test is the same.
  ui->Enable(m_runState == 0 && m_pEdit && editor::EditorSelectionKind(*m_pEdit) != 2);
}

void CBrindoView::OnUpdateExampleSearch(CCmdUI* ui) {
  ui->Enable(m_runState == 0 && m_dict && m_dict->SystemExamplesAvailable());
}

void CBrindoView::OnUpdateExampleRegister(CCmdUI* ui) {
  // The order matters for m_dict and m_corr here and below: the pointer is tested before it is
  // asked.
  ui->Enable(m_runState == 0 && !sentenceSelection(m_pEdit.get()) && m_dict && m_dict->UserExamplesAvailable());
}

void CBrindoView::OnUpdateEquivPopup(CCmdUI* ui) {
  ui->Enable(m_runState == 0 && !sentenceSelection(m_pEdit.get()) && m_corr && m_corr->EquivPopupEnabled());
}

}  // namespace vexa
