// What the window tests of the dictionary tools share: the installation
// folder of the built dictionaries, a view stand-in that outlives its
// window, and a presenter that records the boxes instead of showing them.
#pragma once
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dict_entry/dict_server.h"
#include "editor_app/messages.h"
#include "platform/afx/afxwin.h"

namespace dictuitest {

inline std::string InstallDir() {
  const char* bin = std::getenv("WELM_TEST_BIN");
  return std::string(bin ? bin : ".") + "/../install";
}

class COwner : public CFrameWnd {
 public:
  void PostNcDestroy() override {}
};

// Answers every box with `answer`.
struct Boxes : editor::MessagePresenter {
  std::vector<std::string> texts;
  int answer = editor::IDOK;
  int ShowBox(std::string_view text, unsigned) override {
    texts.emplace_back(text);
    return answer;
  }
  bool ShowStatus(std::string_view) override { return true; }
};

// A server with no entry for any word; stores succeed.
struct EmptyServer : DictServer {
  int GetDictCode(int*, char*) override { return -4016; }
  int ReferDict(const char*, int*, uint8_t*) override { return -4016; }
  int GetDict(const char*, int*, uint8_t*) override { return -4016; }
  int SetDict(const char*, const uint8_t*, int) override { return 0; }
  int GetConjList(const char*, const char*, int*, char*) override { return 0; }
};

}  // namespace dictuitest
