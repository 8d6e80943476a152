// The scripted Program Manager must itself catch the faults the conversation tests
// rely on it to find; otherwise those tests could not fail.
#include "scripted_progman.h"

#include "platform_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace grplink {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The scripted world is global, so it is reset before each test to keep one test's faults out of
// the next. state_ is new for each test, as the fixture is.
class ScriptedProgmanTest : public ::testing::Test {
 protected:
  void SetUp() override { scripted::Reset(state_, scripted::Script{}); }
  GrplinkState state_;
};

TEST_F(ScriptedProgmanTest, CatchesABlockFreedTwice) {
  const BlockId block = NewCommandBlock("[ExitProgman(TRUE)]");
  FreeCommandBlock(block);
  FreeCommandBlock(block);
  EXPECT_THAT(scripted::FinalErrors(), Contains(HasSubstr("twice")));
}

TEST_F(ScriptedProgmanTest, CatchesABlockFreedWhileTheServerHoldsIt) {
  const BlockId block = NewCommandBlock("[ExitProgman(TRUE)]");
  // The acknowledgement is only queued and no loop runs here, so the block is still Posted when it
  // is freed.
  PostExecute(scripted::kProgman, scripted::kClient, block);
  FreeCommandBlock(block);
  EXPECT_THAT(scripted::FinalErrors(), Contains(HasSubstr("while the server holds it")));
}

TEST_F(ScriptedProgmanTest, CatchesABlockNeverFreed) {
  NewCommandBlock("[ExitProgman(TRUE)]");
  EXPECT_THAT(scripted::FinalErrors(), Contains(HasSubstr("never freed")));
}

TEST_F(ScriptedProgmanTest, CatchesAnAtomLeftOrDeletedTooOften) {
  const AtomId atom = AddConversationAtom("PROGMAN");
  EXPECT_THAT(scripted::FinalErrors(), Contains(HasSubstr("left with 1 references")));

  // The reset empties the atom table while `atom` keeps its value, so the delete below finds no
  // entry to count down.
  scripted::Reset(state_, scripted::Script{});
  DeleteConversationAtom(atom);
  EXPECT_THAT(scripted::FinalErrors(), Contains(HasSubstr("no references left")));
}

// The counterpart of the tests above: correct use must report nothing, including a block that is
// freed without ever being posted.
TEST_F(ScriptedProgmanTest, BalancedUseLeavesNoErrors) {
  const AtomId atom = AddConversationAtom("PROGMAN");
  DeleteConversationAtom(atom);
  const BlockId block = NewCommandBlock("[ExitProgman(TRUE)]");
  FreeCommandBlock(block);
  EXPECT_THAT(scripted::FinalErrors(), IsEmpty());
}

}  // namespace
}  // namespace grplink
