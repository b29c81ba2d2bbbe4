// The view's phrase marks, phrase kinds and translation lock, on the source
// side of one sentence of the editor control: the attribute and user words
// of its characters are rewritten in the control's store, which the
// translation run later turns into range marks.
//
// Each phrase operation runs inside one update bracket of the control and
// returns 0 when it changed the sentence; a refusal beeps, shows its string
// number in the status bar and returns that number, the text unchanged.
#pragma once

#include "textlib/control/wedit.h"

namespace editor {

// Commands of the family.
enum PhraseCommand : unsigned {
  kIdTranslationLock = 32777,
  kIdPhraseSpecify = 32779,
  kIdTranslationUnlock = 32798,
  kIdPhraseAuto = 32803,
  kIdPhraseAdjective = 32805,
  kIdPhraseAdverb = 32806,
  kIdPhraseRelease = 32809,
  kIdSpecifyNoTranslate = 32867,
  kIdPhraseNoTranslate = 32956,
  kIdPhraseNoun = 32957,
  kIdPhraseKind6 = 32958,
  kIdPhraseKind7 = 32959,
  kIdPhraseVerb = 32960,
};

// Attribute bits of a source character.
constexpr std::uint16_t kAttrPhrase1 = 0x400;
constexpr std::uint16_t kAttrPhrase2 = 0x800;
constexpr std::uint16_t kAttrNoTranslate1 = 0x1000;
constexpr std::uint16_t kAttrNoTranslate2 = 0x2000;
constexpr std::uint16_t kAttrTag1 = 0x4000;
constexpr std::uint16_t kAttrTag2 = 0x8000;

// The phrase separator: a blank with attribute and user words, put before a
// phrase that does not begin the sentence.
constexpr textlib::CharCode kSeparatorCode = 0x2000;
constexpr std::uint16_t kSeparatorFlags = 0xC000;

// Messages of the family.
enum PhraseMessage : unsigned {
  kMsgPhraseFailed = 40280,
  kMsgPhraseHasLevel2 = 40281,
  kMsgPhraseCrossesLevel1 = 40282,
  kMsgPhraseAllLevel2 = 40284,
  kMsgPhraseLineFull = 40285,
  kMsgPhraseKindFailed = 40287,
  kMsgNoTranslateTopOnly = 40288,
  kMsgPhraseInNoTranslate = 40289,
  kMsgReleaseTagPhrase = 40290,
  kMsgReleaseCancelled = 40291,
  kMsgNoPhrase = 40292,
  kMsgTagPhraseKind = 40293,
};

// The kind a kind command stores (0 automatic ... 7), -1 for other ids.
int PhraseKindOfCommand(unsigned id);

// The selection as one phrase (kind 3 selection, one source line): a new
// level-1 phrase, a level-2 phrase inside one, or a phrase around whole
// level-1 phrases, which become level 2 inside it.
int PhraseSpecify(textlib::WEdit& edit);
// The same, then the new phrase gets the kind no translation.
int SpecifyNoTranslate(textlib::WEdit& edit);
// Releases the phrase at the caret (nothing selected, caret on the source
// side); a release of an HTML-tag phrase asks first. A level-1 release
// promotes its nested phrase with its kind. -1 when nothing happens.
int PhraseRelease(textlib::WEdit& edit);
// Gives the phrase at the caret a kind (0-7).
int SetPhraseKind(textlib::WEdit& edit, int kind);
// Locks (or unlocks) the selected sentences, or the caret's sentence when
// nothing is selected or only the correspondence display shows; redraws.
void SetTranslationLock(textlib::WEdit& edit, bool lock);

}  // namespace editor
