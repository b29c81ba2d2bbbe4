// Status codes shared by the translation server and its clients. Every
// automation method returns a long: 0 or more for success, one of these for
// failure. The dictionary tools' codes (-4820 ..) also carry the editors'
// notices, which the error-code table turns into message texts.
#pragma once
#include <cstddef>
#include <cstdint>

namespace common {

enum EngineErrorCode : std::int32_t {
  kErrNone = 0,  // success

  // Server and communication, -101 .. -127.
  kErrEngineStart = -101,         // the engine cannot start
  kErrCommBuffer = -102,          // communication buffer too small
  kErrOperationFailed = -103,     // operation failed, not supported, or bad mark count
  kErrBusy = -104,                // engine busy, locked by another client, or not the caller's
  kErrFunctionName = -105,        // function name mismatch in communication
  kErrCommMemory = -106,          // out of communication memory
  kErrUnknownFunction = -107,     // unknown function called
  kErrNoEnglish = -110,           // no English produced
  kErrPartTextRefused = -111,     // part-translation text refused
  kErrTranPartFailed = -112,      // part translation failed
  kErrUnknownExtFunction = -113,  // unknown extension function called
  kErrPartOverlap = -118,         // new part partly overlaps a used part
  kErrPartSameRange = -119,       // new part equals a used part
  kErrNoPartSlot = -125,          // all part slots taken
  kErrNoPartEnglish = -127,       // part has no English, or it cannot be replaced

  // General, -1000 .. -1012.
  kErrNoMemory = -1000,        // out of memory
  kErrBadArgument = -1001,     // bad argument
  kErrBufferTooSmall = -1002,  // buffer too small
  kErrAnalysisFailed = -1003,  // analysis or generation yielded nothing
  kErrNotInitialized = -1004,  // not initialised / store not open
  kErrNoHandle = -1005,        // no free handle
  kErrUnknownHost = -1006,     // unknown host name
  kErrBadFlag = -1007,         // bad flag / store opened read-only
  kErrForkFailed = -1008,      // cannot fork
  kErrDuplicateFailed = -1009, // cannot duplicate
  kErrDiskFull = -1010,        // not enough disk space
  kErrBadHandle = -1011,       // bad handle / no registration dictionary
  kErrNoEquivalent = -1012,    // nothing corresponds at the position

  // Files, -2000 .. -2017.
  kErrFileOpen = -2000,         // file cannot be opened or found
  kErrFileClose = -2001,        // error closing a file
  kErrFileRead = -2002,         // error reading a file
  kErrFileSeek = -2003,         // error seeking in a file
  kErrFileWrite = -2004,        // error writing a file
  kErrFileLocked = -2005,       // file already locked
  kErrFileLock = -2006,         // error locking a file
  kErrSocketBind = -2007,       // socket cannot bind
  kErrSocketAccept = -2008,     // socket cannot accept
  kErrSocketConnect = -2009,    // socket connect error
  kErrSocketName = -2010,       // socket name unavailable
  kErrPipeOpen = -2011,         // pipe cannot be opened
  kErrTempFile = -2012,         // error opening a temporary file
  kErrFileNameTooLong = -2013,  // file name too long
  kErrNoDictResource = -2014,   // no dictionary resources left
  kErrFileRename = -2015,       // error renaming a file
  kErrFileDelete = -2016,       // error deleting a file
  kErrFileFormat = -2017,       // file not in the expected format

  // Translation run and data files, -3000 .. -3003.
  kErrTimeOut = -3000,      // busy time-out ran out
  kErrStopped = -3001,      // translation stopped by the client
  kErrDataHeader = -3002,   // bad data-file header
  kErrDataVersion = -3003,  // wrong data-file version

  // Translation and dictionary use, -4000 .. -4040.
  kErrTextTooLong = -4000,           // sentence or English too long
  kErrPartRange = -4001,             // part range refused
  kErrResultMismatch = -4002,        // English cannot be reproduced
  kErrInfoMismatch = -4003,          // translation information does not match
  kErrNotTranslated = -4004,         // nothing translated yet
  kErrTemplateUnmatched = -4005,     // template slot text not found
  kErrTemplateSyntax = -4006,        // template slot syntax
  kErrWordTooLong = -4007,           // word too long
  kErrTooManyTemplateSlots = -4008,  // more than 8 template slots
  kErrSystemDict = -4010,            // system dictionary failure
  kErrUserDict = -4011,              // user dictionary failure
  kErrLearnDict = -4012,             // learning dictionary failure
  kErrTechDict = -4013,              // technical dictionary failure
  kErrTechDictWrite = -4014,         // technical dictionary opened for writing
  kErrOldUserDict = -4015,           // old user dictionary format
  kErrEntryNotFound = -4016,         // headword or record not found
  kErrWordFormDictRead = -4017,      // word-form or record data cannot be read
  kErrEntryWrite = -4018,            // the store refused the entry
  kErrDictItemFirst = -4020,         // DictSpec item 0 refused (-(4020 + i) for item i)
  kErrDictItemLast = -4039,          // DictSpec item 19 refused
  kErrWorkerNotReady = -4040,        // worker thread did not take the request

  // Dictionary tools, -4820 .. -4999.
  kErrDeleteAsk = -4820,                 // ask before deleting a headword
  kErrDeleteDone = -4821,                // headword deleted
  kErrDeleteCancelled = -4822,           // deletion cancelled
  kErrHeadwordChanged = -4840,           // headword changed; ask before replacing
  kErrNoPartOfSpeech = -4882,            // no part of speech chosen
  kErrNoInflectionType = -4883,          // no inflection type chosen
  kErrFullWidthEquivalent = -4884,       // equivalent holds full-width characters
  kErrAddPartOfSpeech = -4885,           // new part of speech not registered
  kErrAddPattern = -4886,                // pattern not added
  kErrAddEquivalent = -4887,             // equivalent not added
  kErrCreateWindow = -4900,              // window not created
  kErrLoadResource = -4901,              // resource not loaded
  kErrSourceBuilt = -4902,               // dictionary built without source errors
  kErrSourceAdded = -4903,               // entries added without source errors
  kErrSourceExported = -4904,            // headwords written as source text
  kErrConverted = -4905,                 // headwords converted
  kErrSourceBuiltWithErrors = -4906,     // dictionary built with source errors
  kErrSourceAddedWithErrors = -4907,     // entries added with source errors
  kErrConvertedWithErrors = -4908,       // conversion with errors
  kErrNoExtensionAllowed = -4909,        // user may not give an extension
  kErrExtensionRemoved = -4910,          // extension not needed, removed
  kErrSelectFile = -4911,                // no file selected
  kErrInputOutput = -4912,               // input/output error
  kErrAskAbort = -4913,                  // ask before aborting
  kErrOldConvertDone = -4914,            // old-dictionary conversion finished
  kErrOldConvertFailures = -4915,        // old-dictionary conversion with failures
  kErrSameFileName = -4916,              // same file chosen twice for conversion
  kErrAborted = -4939,                   // aborted
  kErrErrorFileOpen = -4940,             // error-report file cannot be opened
  kErrOutputFileOpen = -4941,            // output file cannot be opened
  kErrWriteProtected = -4949,            // file is write-protected
  kErrCannotOpen = -4950,                // file cannot be opened
  kErrFileEmpty = -4951,                 // file is empty
  kErrSpecialChar = -4959,               // unusable special character
  kErrNoConvertNeeded = -4960,           // user dictionary needs no conversion
  kErrOldDict35 = -4961,                 // user dictionary of the 3.5 format
  kErrOldDictPre35 = -4962,              // user dictionary older than 3.5
  kErrMakerDictNoConvert = -4963,        // maker's dictionary needs no conversion
  kErrOverwriteAsk = -4969,              // ask before overwriting a dictionary
  kErrNoEquivalentText = -4996,          // no equivalent given
  kErrLineOrder = -4997,                 // lines in the wrong order
  kErrHeadwordFixed = -4998,             // headword cannot be changed
  kErrHeadwordTooLong = -4999,           // headword too long

  // Other and fatal.
  kErrOther = -9998,  // other failure
  kErrFatal = -9999,  // fatal failure

  // Dictionary source syntax, -10000 .. -10008.
  kErrSrcPartOfSpeech = -10000,  // bad part of speech
  kErrSrcInflectionType = -10001,  // bad Japanese inflection type
  kErrSrcInflectionForm = -10002,  // bad Japanese inflection form
  kErrSrcCase = -10003,          // bad case description
  kErrSrcSemantic = -10004,      // unknown semantic feature
  kErrSrcPreposition = -10005,   // not usable as a preposition
  kErrSrcDictFlag = -10006,      // bad dictionary flag
  kErrSrcIrregular = -10007,     // bad irregular English form
  kErrSrcFormat = -10008,        // bad dictionary source format

  // Dictionary maintenance, -30000 .. -30011.
  kErrMakerDictAdd = -30000,        // cannot add to the maker's dictionary
  kErrMakerDictDelete = -30001,     // cannot delete from the maker's dictionary
  kErrMakerDictUndelete = -30002,   // cannot undo a deletion in the maker's dictionary
  kErrMakerDictExists = -30003,     // maker's dictionary already present
  kErrMakerDictExport = -30004,     // maker's dictionary cannot be exported
  kErrMakerDictCompress = -30005,   // maker's dictionary cannot be compressed
  kErrSemanticFileLoad = -30006,    // semantic attribute file not loaded
  kErrRuleFileLoad = -30007,        // rule file not loaded
  kErrSourceOpen = -30008,          // dictionary source cannot be opened
  kErrNoHomeVariable = -30009,      // home variable not set
  kErrSourceLineTooLong = -30010,   // dictionary source line too long
  kErrDictRestore = -30011,         // dictionary cannot be restored
};

// The code ranges of EngineErrorCode.
enum class ErrorRange {
  None,             // 0 or more, or a negative value outside every range
  Server,           // -101 .. -127
  General,          // -1000 .. -1012
  File,             // -2000 .. -2017
  Run,              // -3000 .. -3003
  Translation,      // -4000 .. -4040
  DictTools,        // -4820 .. -4999
  Other,            // -9998, -9999
  DictSource,       // -10000 .. -10008
  DictMaintenance,  // -30000 .. -30011
};

ErrorRange errorRange(std::int32_t code);

constexpr int kDictItemLimit = 20;  // items of a DictSpec that are used

// The code for a refused DictSpec item i (counted from 0): -(4020 + i).
constexpr std::int32_t dictItemError(int i) { return -(4020 + i); }

// The item index a refusal code names, or -1 for any other code.
constexpr int dictItemFromError(std::int32_t code) {
  return (code <= kErrDictItemFirst && code >= kErrDictItemLast) ? static_cast<int>(-4020 - code) : -1;
}

// The enumerator name of a named code ("kErrBusy"), or nullptr.
const char* errorCodeName(std::int32_t code);

struct ErrorCodeInfo {
  std::int32_t code;
  const char* name;
};
// Every named code, in declaration order (for logs and checks).
const ErrorCodeInfo* errorCodeTable(std::size_t* count);

}  // namespace common
