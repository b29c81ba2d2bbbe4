/*
 * Runs ShapeTranslatedText with the server's settings: one overload forces three flags on the
 * caller's state at each call and leaves its other fields alone, the other starts from a fresh
 * state.
 */
#include "textlib/server_sentence.h"

namespace textlib {

ShapeState NewServerShapeState() {
  ShapeState st;
  st.serverRevision = true;
  st.claimSwitch = false;  // the server never enters claim mode
  return st;
}

int SeparateSentence(ShapeState& clientState, char* text, long size, long* length) {
  clientState.serverRevision = true;
  clientState.claimSwitch = false;
  clientState.claimMode = false;
  return ShapeTranslatedText(clientState, text, size, length);
}

int SeparateSentence(char* text, long size, long* length) {
  ShapeState st = NewServerShapeState();
  return ShapeTranslatedText(st, text, size, length);
}

}  // namespace textlib
