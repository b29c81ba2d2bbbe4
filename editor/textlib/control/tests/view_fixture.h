// What the tests of the view's control share: a fake server client, a
// recording view as the control's owner, and a recorder that also keeps
// boxes and error codes.
#pragma once
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "textlib/control/bilingual_edit.h"

namespace textlib::edittest {

class FakeClient : public EditServer {
 public:
  explicit FakeClient(long id = 7) : id(id) {}
  long GetClientId() override { return id; }
  long id;
};

class RecordingView : public BilingualOwner {
 public:
  explicit RecordingView(long clientId = 7) : client(clientId) {}
  int RunState() const override { return state; }
  void SendCommand(unsigned id) override { commands.push_back(id); }
  EditServer* Server() override { return server ? server : &client; }
  DocumentSettings* Settings() override { return settings; }
  int state = 0;
  std::vector<unsigned> commands;
  FakeClient client;
  DocumentSettings* settings = nullptr;
  EditServer* server = nullptr;   // in place of the fake client
};

// Boxes as "box <id>", error codes as "error <code> <fall-back id>", waits as "wait 1/0".
class BoxRecorder : public Recorder {
 public:
  int Box(unsigned id, unsigned) override {
    log.push_back("box " + std::to_string(id));
    return answer;
  }
  void Error(long code, unsigned fallbackId) override {
    log.push_back("error " + std::to_string(code) + " " + std::to_string(fallbackId));
  }
  void WaitCursor(bool on) override { log.push_back(on ? "wait 1" : "wait 0"); }
  bool Has(const std::string& entry) const {
    for (const std::string& e : log)
      if (e == entry) return true;
    return false;
  }
  int answer = 0;
};

}  // namespace textlib::edittest
