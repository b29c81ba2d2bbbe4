// What the editor's document functions and file translator take from the
// application: the settings store's document blocks, messages by number
// and error code, and the file translator's callbacks over the server
// client.
#pragma once
#include <cstdint>

#include "editor_app/quillsrv.h"
#include "editor_app/settings.h"
#include "textlib/document.h"
#include "textlib/filetrans.h"

namespace editor {

// The settings blocks of documents, read and put into force through the
// settings store (not owned).
class SettingsDocumentBlocks : public textlib::DocumentSettings {
 public:
  explicit SettingsDocumentBlocks(CEditorSettings& settings) : settings_(settings) {}
  int StoreModeBlock(std::uint8_t* buffer, std::size_t room) const override;
  int LoadModeBlock(int size, const std::uint8_t* block) override;
  void ApplyMode(int save) override;
  int StoreDictionaryBlock(std::uint8_t* buffer, std::size_t room) const override;
  int LoadDictionaryBlock(int size, const std::uint8_t* block) override;
  int ApplyDictionaries(int save, int apply) override;
  void LoadDictionaries() override;

 private:
  CEditorSettings& settings_;
};

// A document host whose messages go through the editor's message
// functions; the control supplies the model, the beep, the cursor and the
// update lock.
class MessageDocumentHost : public textlib::DocumentHost {
 public:
  void ShowStatus(unsigned id, long value) override;
  void ShowWarning(unsigned id) override;
  // The error code's text in the box of its severity, else the fall-back
  // text with the number.
  void ShowError(long code, unsigned fallbackId) override;
};

// An error code's text in the box of its severity, else the fall-back
// text with the number.
void ShowCodeMessage(long code, unsigned fallbackId);

// The file translator's two callbacks over a server client: TranslateSimple
// synchronously (completion 0) and GetInfo with the marks mapped onto the
// English.
textlib::FileTranslateCallbacks ServerFileCallbacks(Quillsrv& server);
textlib::FileTranslateSetup ServerFileTranslateSetup(Quillsrv& server, int bilingual, std::uint32_t rgb);

}  // namespace editor
