/*
 * Links document and file translation code to the settings, the message functions and the
 * translation server. The two classes pass their calls straight on to the settings object or the
 * message functions. For file translation, the server's address travels as an untyped context
 * beside two callbacks, which cast it back and call the server. The setup holds that address only,
 * so the server has to outlive its use.
 */
#include "editor_app/document_links.h"

#include "editor_app/messages.h"

namespace editor {

int SettingsDocumentBlocks::StoreModeBlock(std::uint8_t* buffer, std::size_t room) const {
  return settings_.StoreModeBlock(buffer, room);
}
int SettingsDocumentBlocks::LoadModeBlock(int size, const std::uint8_t* block) {
  return settings_.LoadModeBlock(size, block);
}
void SettingsDocumentBlocks::ApplyMode(int save) { settings_.ApplyMode(save); }
int SettingsDocumentBlocks::StoreDictionaryBlock(std::uint8_t* buffer, std::size_t room) const {
  return settings_.StoreDictionaryBlock(buffer, room);
}
int SettingsDocumentBlocks::LoadDictionaryBlock(int size, const std::uint8_t* block) {
  return settings_.LoadDictionaryBlock(size, block);
}
int SettingsDocumentBlocks::ApplyDictionaries(int save, int apply) { return settings_.ApplyDictionaries(save, apply); }
void SettingsDocumentBlocks::LoadDictionaries() { settings_.LoadDictionaries(); }

void MessageDocumentHost::ShowStatus(unsigned id, long value) { ShowStatusMessage(id, value); }
void MessageDocumentHost::ShowWarning(unsigned id) { MessageBoxWarning(id); }

void MessageDocumentHost::ShowError(long code, unsigned fallbackId) { ShowCodeMessage(code, fallbackId); }

void ShowCodeMessage(long code, unsigned fallbackId) {
  short severity = 0;
  // An id of 0 means that the code has no message of its own; the fallback is then shown with the
  // code as its argument.
  const unsigned id = ErrorCodeToMessageId(code, &severity);
  if (id) ShowErrorMessage(id, severity);
  else MessageBoxWarning(fallbackId, code);
}

namespace {

int TranslateThroughServer(void* context, int mode, const char* sentence, long* room, char* english,
                           std::uint8_t* marks) {
  LONG len = static_cast<LONG>(*room);
  const LONG r = static_cast<Quillsrv*>(context)->TranslateSimple(mode, sentence, &len, english, marks, 0);
  *room = len;
  // Callers see only failure or zero: -3 stays -3, while 5 becomes 0. The room is written back in
  // both cases.
  return r < 0 ? static_cast<int>(r) : 0;
}

int InfoThroughServer(void* context, long* room, std::uint8_t* buffer, std::uint8_t* marks) {
  LONG len = static_cast<LONG>(*room);
  const LONG r = static_cast<Quillsrv*>(context)->GetInfo(&len, buffer, marks);
  *room = len;
  return r < 0 ? static_cast<int>(r) : 0;
}

}  // namespace

textlib::FileTranslateCallbacks ServerFileCallbacks(Quillsrv& server) {
  return textlib::FileTranslateCallbacks{&TranslateThroughServer, &InfoThroughServer, &server};
}

textlib::FileTranslateSetup ServerFileTranslateSetup(Quillsrv& server, int bilingual, std::uint32_t rgb) {
  textlib::FileTranslateSetup setup;
  setup.callbacks = ServerFileCallbacks(server);
  setup.bilingual = bilingual;
  // Keeps the low 24 bits, so 0xFF102030 becomes 0x102030.
  setup.color = rgb & 0xFFFFFF;
  return setup;
}

}  // namespace editor
