// The spell-check run and the check client's calls.
#include "editor_app/spell_check.h"

#include <cstring>

#include "editor_app/messages.h"

namespace editor {

namespace {

constexpr unsigned kMsgPhraseInfoLost = 40267;
constexpr unsigned kOkCancel = 0x1;
constexpr const char kAskSkipJapanese[] = "漢字などの文字が含まれている文は無視されます。\nチェックを継続しますか？";
constexpr const char kCheckDone[] = "チェックは正常に終了しました。";
constexpr const char kCheckStopped[] = "チェックは中断しました!";
constexpr const char kNoKit[] = "スペルチェックの機能がインストールされていません。";

// The client is borrowed: nothing here deletes it, so the installer must keep it alive until it is
// replaced.
GrammarClient* g_client = nullptr;
// Shared between the run and the two span commands: Run clears and tests the stop flag, while
// SelectSpan and ReplaceSpan read the span.
GcsContext g_context;

// The two ranges are the lead bytes of double-byte Shift-JIS characters. Single-byte katakana,
// 0xA1 to 0xDF, does not count by itself.
bool hasLeadByte(const std::string& s) {
  for (unsigned char c : s)
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) return true;
  return false;
}

}  // namespace

GcsContext& GcsCheckContext() { return g_context; }

// Returns the former client so that the caller can put it back; null leaves the checker
// unavailable.
GrammarClient* InstallGrammarClient(GrammarClient* client) {
  GrammarClient* was = g_client;
  g_client = client;
  return was;
}

bool GcsAvailable() { return g_client != nullptr; }
int GcsOpen(HWND view, const std::string& folder, int level, int dialogId) {
  return g_client ? g_client->Open(view, folder, level, dialogId) : -2;
}
void GcsSetLevel(int level) {
  if (g_client) g_client->SetLevel(level);
}
void GcsCheckText(HWND view, const char* text, int length, int selStart, int selEnd, int grammar) {
  if (g_client) g_client->CheckText(view, text, length, selStart, selEnd, grammar);
}
void GcsClose() {
  if (g_client) g_client->Close();
}

int SpellCheck::Run(SpellTarget& target, int grammar) {
  if (!GcsAvailable()) {
    MessageBoxWarningText(kNoKit);
    return -1;
  }
  running_ = true;
  GcsContext& ctx = GcsCheckContext();
  if (!told_) {
    ctx.replaceCommand = kIdSpellReplaceSpan;
    ctx.selectCommand = kIdSpellSelectSpan;
    told_ = true;
  }
  ctx.stop = 0;
  bool warn = true;
  std::uint32_t sentence = 1;
  int pos = 1, side = 0;
  target.Caret(&sentence, &pos, &side);
  // A caret in the translation (side 1) sets the start, turned from 1-based to 0-based: position 5
  // gives 4. A caret in the source gives 0, as do the later sentences.
  int start = side == 1 && pos > 0 ? pos - 1 : 0;
  const auto last = static_cast<std::uint32_t>(target.SentenceCount());
  for (current_ = sentence < 1 ? 1 : sentence; current_ <= last; ++current_, start = 0) {
    std::string text = target.Translation(current_);
    if (text.size() > 1023) text.resize(1023);   // the check's 1024-byte buffer
    if (text.empty() || !hasLeadByte(text)) {
      const int length = static_cast<int>(text.size());
      // The start is held within the text, which may have been cut: a start of 1199 in 1023 bytes
      // becomes 1023.
      GcsCheckText(target.Window(), text.c_str(), length, start < length ? start : length, length, grammar);
    } else if (warn) {
      // The question is asked for the first skipped sentence only; later ones are passed over
      // silently.
      target.SelectWholeTranslation(current_);
      if (detail::ShowBoxText(kAskSkipJapanese, kOkCancel | MB_ICONQUESTION) != IDOK) ctx.stop = 1;
      warn = false;
    }
    // Covers both a cancelled question and a stop flagged during the check.
    if (ctx.stop) break;
  }
  target.ClearSelection();
  if (ctx.stop) MessageBoxInfoText(kCheckStopped);
  else MessageBoxInfoText(kCheckDone);
  running_ = false;
  // 1 means the run reached the end and 0 that it was stopped; -1 above means no client.
  return ctx.stop ? 0 : 1;
}

void SpellCheck::SelectSpan(SpellTarget& target) {
  const GcsContext& ctx = GcsCheckContext();
  // The span counts from 0 and the view from 1. A span of 3 to 7 is selected as 4 to 8 and
  // replaced from 4 over a length of 4.
  if (ctx.spanStart == ctx.spanEnd) target.ClearSelection();
  else target.SelectTranslation(current_, ctx.spanStart + 1, ctx.spanEnd + 1);
}

void SpellCheck::ReplaceSpan(SpellTarget& target) {
  const GcsContext& ctx = GcsCheckContext();
  if (target.HasPhraseMarks(current_) && !AskYesNo(kMsgPhraseInfoLost)) return;
  // The length is bounded by the array, so a replacement that fills it without a terminator is
  // still read correctly.
  std::string text(ctx.replacement, strnlen(ctx.replacement, sizeof ctx.replacement));
  target.ReplaceTranslation(current_, ctx.spanStart + 1, ctx.spanEnd - ctx.spanStart, text);
}

}  // namespace editor
