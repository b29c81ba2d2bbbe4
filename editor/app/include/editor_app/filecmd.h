// What the view's file, batch and template commands compute apart from
// their windows: template placeholders taken out of a text, and where a
// batch writes the outputs of one input file.
#pragma once
#include <string>

namespace editor {

// Takes the placeholders "<$name>" and "<$name=value>" out of a
// NUL-terminated text in place: the first goes, the second leaves its value
// (blanks after "=" and one blank before ">" dropped; without a ">" the rest
// of the text is the value). "<$" followed by a blank and another word stays.
void StripTemplateTags(char* text);

// Batch output flags and the name of each output of an input file: beside
// the input, or in outputFolder when it is not empty. Translation text is
// name + "_e" + ".html" for an HTML document, else ".txt"; pairs name +
// ".out"; the translation document name + ".jdp". Empty when the input has
// no file name.
constexpr int kBatchOutTranslation = 1, kBatchOutPairs = 2, kBatchOutDocument = 4;
std::string BatchOutputPath(const std::string& input, const std::string& outputFolder, int flag, int html);

}  // namespace editor
