/*
 * Pins method ids to literal numbers, so that a shifted enumerator fails here, and checks that the
 * name tables lead from id to name and back. A last test makes sure that the message names all
 * differ.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "common/dispid.h"
#include "common/names.h"

using namespace common;

TEST(Dispid, IdsOfTheRoadOfOneSentence) {
  EXPECT_EQ(dispid(ServerDispid::Lock), 1);
  EXPECT_EQ(dispid(ServerDispid::UnLock), 2);
  EXPECT_EQ(dispid(ServerDispid::End), 3);
  EXPECT_EQ(dispid(ServerDispid::SetTemplate), 5);
  EXPECT_EQ(dispid(ServerDispid::TranslateSimple), 6);
  EXPECT_EQ(dispid(ServerDispid::GetInfo), 10);
  EXPECT_EQ(dispid(ServerDispid::SetDictName), 21);
  EXPECT_EQ(dispid(ServerDispid::DelDict), 49);
  EXPECT_EQ(dispid(ServerDispid::ReferDict), 50);
  EXPECT_EQ(dispid(ServerDispid::SetMode), 55);
  EXPECT_EQ(dispid(ServerDispid::Init), 63);
  EXPECT_EQ(dispid(ServerDispid::SetDict), 65);
  EXPECT_EQ(dispid(ServerDispid::GetTranData), 67);
  // The last method's id equals the method count, so the loops from 1 to the count below take in
  // the whole id range.
  EXPECT_EQ(dispid(ServerDispid::EdtToText), kServerMethodCount);
  EXPECT_EQ(dispid(EditorDispid::TranStart), 9);
  EXPECT_EQ(dispid(EditorDispid::TranHtml), kEditorMethodCount);
  EXPECT_EQ(dispid(PelMoraDispid::Translate), 1);
}

TEST(Dispid, NameTablesMatchTheIds) {
  std::set<std::string> names;
  for (int id = 1; id <= kServerMethodCount; ++id) {
    const char* name = serverMethodName(id);
    // This has to stop the test on null, because building a std::string from a null pointer is
    // undefined.
    ASSERT_NE(name, nullptr) << id;
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(serverDispidOf(name), id) << name;
  }
  EXPECT_STREQ(serverMethodName(dispid(ServerDispid::GetTranData)), "GetTranData");
  EXPECT_STREQ(serverMethodName(dispid(ServerDispid::SeparateSentence)), "SeparateSentence");
  EXPECT_EQ(serverMethodName(0), nullptr);
  EXPECT_EQ(serverMethodName(74), nullptr);
  EXPECT_EQ(serverMethodName(-1), nullptr);
  // An unknown name gives 0, which is outside the ids starting at 1. The next line shows that case
  // matters, since "Lock" is id 1.
  EXPECT_EQ(serverDispidOf("NoSuchMethod"), 0);
  EXPECT_EQ(serverDispidOf("lock"), 0);
  // If two ids shared a name, the lookup could return only one of them and the other would fail
  // here.
  for (int id = 1; id <= kEditorMethodCount; ++id) EXPECT_EQ(editorDispidOf(editorMethodName(id)), id);
  EXPECT_STREQ(editorMethodName(dispid(EditorDispid::TranOpen)), "TranOpen");
  EXPECT_EQ(editorMethodName(11), nullptr);
}

TEST(Names, RegisteredMessagesAreDistinct) {
  const char* const messages[] = {kMsgEjPair, kMsgJePair, kMsgJeCorpus, kMsgQzDict, kMsgQzOneTouch,
                                  kMsgQzTalk, kMsgShow, kMsgHide, kMsgTransComplete, kMsgQuillonClose,
                                  kMsgTrnsSetupClose, kMsgPelmoraRate, kMsgPelmoraComplete, kMsgPelmoraStop,
                                  kMsgFindReplace};
  // The set compares text, not pointers, so two constants with equal text shrink it below the
  // array's size.
  std::set<std::string> distinct(std::begin(messages), std::end(messages));
  EXPECT_EQ(distinct.size(), std::size(messages));
}
