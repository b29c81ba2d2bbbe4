/*
 * Gives error codes a printable name and sorts them into ranges, using two constant tables. The
 * name lookup and the range lookup do not depend on each other, so a code without a name row can
 * still belong to a range. Both scan their table from the top and return a neutral answer, null or
 * ErrorRange::None, when nothing matches.
 */
#include "common/error_codes.h"

#include <iterator>

namespace common {

namespace {
// Makes the value and its text from one token, so the two cannot drift apart: WELM_ERR(kErrBusy)
// becomes {kErrBusy, "kErrBusy"}. Renaming a constant therefore also changes the text that callers
// receive.
#define WELM_ERR(name) {name, #name}
// A new code must be added here by hand to get a name; nothing in this table checks that it is
// complete. Should two constants share a value, the earlier row supplies the name.
const ErrorCodeInfo kTable[] = {
    WELM_ERR(kErrEngineStart),
    WELM_ERR(kErrCommBuffer),
    WELM_ERR(kErrOperationFailed),
    WELM_ERR(kErrBusy),
    WELM_ERR(kErrFunctionName),
    WELM_ERR(kErrCommMemory),
    WELM_ERR(kErrUnknownFunction),
    WELM_ERR(kErrNoEnglish),
    WELM_ERR(kErrPartTextRefused),
    WELM_ERR(kErrTranPartFailed),
    WELM_ERR(kErrUnknownExtFunction),
    WELM_ERR(kErrPartOverlap),
    WELM_ERR(kErrPartSameRange),
    WELM_ERR(kErrNoPartSlot),
    WELM_ERR(kErrNoPartEnglish),
    WELM_ERR(kErrNoMemory),
    WELM_ERR(kErrBadArgument),
    WELM_ERR(kErrBufferTooSmall),
    WELM_ERR(kErrAnalysisFailed),
    WELM_ERR(kErrNotInitialized),
    WELM_ERR(kErrNoHandle),
    WELM_ERR(kErrUnknownHost),
    WELM_ERR(kErrBadFlag),
    WELM_ERR(kErrForkFailed),
    WELM_ERR(kErrDuplicateFailed),
    WELM_ERR(kErrDiskFull),
    WELM_ERR(kErrBadHandle),
    WELM_ERR(kErrNoEquivalent),
    WELM_ERR(kErrFileOpen),
    WELM_ERR(kErrFileClose),
    WELM_ERR(kErrFileRead),
    WELM_ERR(kErrFileSeek),
    WELM_ERR(kErrFileWrite),
    WELM_ERR(kErrFileLocked),
    WELM_ERR(kErrFileLock),
    WELM_ERR(kErrSocketBind),
    WELM_ERR(kErrSocketAccept),
    WELM_ERR(kErrSocketConnect),
    WELM_ERR(kErrSocketName),
    WELM_ERR(kErrPipeOpen),
    WELM_ERR(kErrTempFile),
    WELM_ERR(kErrFileNameTooLong),
    WELM_ERR(kErrNoDictResource),
    WELM_ERR(kErrFileRename),
    WELM_ERR(kErrFileDelete),
    WELM_ERR(kErrFileFormat),
    WELM_ERR(kErrTimeOut),
    WELM_ERR(kErrStopped),
    WELM_ERR(kErrDataHeader),
    WELM_ERR(kErrDataVersion),
    WELM_ERR(kErrTextTooLong),
    WELM_ERR(kErrPartRange),
    WELM_ERR(kErrResultMismatch),
    WELM_ERR(kErrInfoMismatch),
    WELM_ERR(kErrNotTranslated),
    WELM_ERR(kErrTemplateUnmatched),
    WELM_ERR(kErrTemplateSyntax),
    WELM_ERR(kErrWordTooLong),
    WELM_ERR(kErrTooManyTemplateSlots),
    WELM_ERR(kErrSystemDict),
    WELM_ERR(kErrUserDict),
    WELM_ERR(kErrLearnDict),
    WELM_ERR(kErrTechDict),
    WELM_ERR(kErrTechDictWrite),
    WELM_ERR(kErrOldUserDict),
    WELM_ERR(kErrEntryNotFound),
    WELM_ERR(kErrWordFormDictRead),
    WELM_ERR(kErrEntryWrite),
    WELM_ERR(kErrDictItemFirst),
    WELM_ERR(kErrDictItemLast),
    WELM_ERR(kErrWorkerNotReady),
    WELM_ERR(kErrDeleteAsk),
    WELM_ERR(kErrDeleteDone),
    WELM_ERR(kErrDeleteCancelled),
    WELM_ERR(kErrHeadwordChanged),
    WELM_ERR(kErrNoPartOfSpeech),
    WELM_ERR(kErrNoInflectionType),
    WELM_ERR(kErrFullWidthEquivalent),
    WELM_ERR(kErrAddPartOfSpeech),
    WELM_ERR(kErrAddPattern),
    WELM_ERR(kErrAddEquivalent),
    WELM_ERR(kErrCreateWindow),
    WELM_ERR(kErrLoadResource),
    WELM_ERR(kErrSourceBuilt),
    WELM_ERR(kErrSourceAdded),
    WELM_ERR(kErrSourceExported),
    WELM_ERR(kErrConverted),
    WELM_ERR(kErrSourceBuiltWithErrors),
    WELM_ERR(kErrSourceAddedWithErrors),
    WELM_ERR(kErrConvertedWithErrors),
    WELM_ERR(kErrNoExtensionAllowed),
    WELM_ERR(kErrExtensionRemoved),
    WELM_ERR(kErrSelectFile),
    WELM_ERR(kErrInputOutput),
    WELM_ERR(kErrAskAbort),
    WELM_ERR(kErrOldConvertDone),
    WELM_ERR(kErrOldConvertFailures),
    WELM_ERR(kErrSameFileName),
    WELM_ERR(kErrAborted),
    WELM_ERR(kErrErrorFileOpen),
    WELM_ERR(kErrOutputFileOpen),
    WELM_ERR(kErrWriteProtected),
    WELM_ERR(kErrCannotOpen),
    WELM_ERR(kErrFileEmpty),
    WELM_ERR(kErrSpecialChar),
    WELM_ERR(kErrNoConvertNeeded),
    WELM_ERR(kErrOldDict35),
    WELM_ERR(kErrOldDictPre35),
    WELM_ERR(kErrMakerDictNoConvert),
    WELM_ERR(kErrOverwriteAsk),
    WELM_ERR(kErrNoEquivalentText),
    WELM_ERR(kErrLineOrder),
    WELM_ERR(kErrHeadwordFixed),
    WELM_ERR(kErrHeadwordTooLong),
    WELM_ERR(kErrOther),
    WELM_ERR(kErrFatal),
    WELM_ERR(kErrSrcPartOfSpeech),
    WELM_ERR(kErrSrcInflectionType),
    WELM_ERR(kErrSrcInflectionForm),
    WELM_ERR(kErrSrcCase),
    WELM_ERR(kErrSrcSemantic),
    WELM_ERR(kErrSrcPreposition),
    WELM_ERR(kErrSrcDictFlag),
    WELM_ERR(kErrSrcIrregular),
    WELM_ERR(kErrSrcFormat),
    WELM_ERR(kErrMakerDictAdd),
    WELM_ERR(kErrMakerDictDelete),
    WELM_ERR(kErrMakerDictUndelete),
    WELM_ERR(kErrMakerDictExists),
    WELM_ERR(kErrMakerDictExport),
    WELM_ERR(kErrMakerDictCompress),
    WELM_ERR(kErrSemanticFileLoad),
    WELM_ERR(kErrRuleFileLoad),
    WELM_ERR(kErrSourceOpen),
    WELM_ERR(kErrNoHomeVariable),
    WELM_ERR(kErrSourceLineTooLong),
    WELM_ERR(kErrDictRestore),
};
#undef WELM_ERR

// One block of codes, with both ends included. Since the codes are negative, high is the
// numerically larger bound although its digits look smaller.
struct RangeBounds {
  std::int32_t high;  // the code nearest zero
  std::int32_t low;
  ErrorRange range;
};
// The blocks do not overlap, so their order does not affect the result; a new block must keep this
// true or the earlier row wins. Neighbours may touch, as -9999 and -10000 do. A row with its
// bounds swapped would match nothing.
const RangeBounds kRanges[] = {
    {-101, -127, ErrorRange::Server},
    {-1000, -1012, ErrorRange::General},
    {-2000, -2017, ErrorRange::File},
    {-3000, -3003, ErrorRange::Run},
    {-4000, -4040, ErrorRange::Translation},
    {-4820, -4999, ErrorRange::DictTools},
    {-9998, -9999, ErrorRange::Other},
    {-10000, -10008, ErrorRange::DictSource},
    {-30000, -30011, ErrorRange::DictMaintenance},
};
}  // namespace

// Classifies by number alone, whether or not the code has a name. Zero and positive codes match no
// row and give None, and so do the gaps between blocks, such as -128.
ErrorRange errorRange(std::int32_t code) {
  for (const auto& r : kRanges) {
    // For -1005 the Server row fails because -1005 is below -127; the General row then matches, as
    // it lies between -1000 and -1012.
    if (code <= r.high && code >= r.low) return r.range;
  }
  return ErrorRange::None;
}

// Returns null for a code that is not listed, so test the result before printing it. Otherwise the
// text is a string literal that lasts for the whole program and must not be freed.
const char* errorCodeName(std::int32_t code) {
  for (const auto& e : kTable) {
    if (e.code == code) return e.name;
  }
  return nullptr;
}

// Exposes the table itself, not a copy, for callers that go through all codes. It has no closing
// row, so the count is the only way to know where it ends; count may be null if just the pointer
// is wanted.
const ErrorCodeInfo* errorCodeTable(std::size_t* count) {
  if (count) *count = std::size(kTable);
  return kTable;
}

}  // namespace common
