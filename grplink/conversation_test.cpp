#include "conversation.h"

#include "command_table.h"
#include "expected_commands_test.h"
#include "resource_ids.h"
#include "scripted_progman.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace grplink {
namespace {

using scripted::kClient;
using scripted::kProgman;
using scripted::kShell;
using scripted::kStranger;
using scripted::Queued;
using scripted::Script;
using scripted::TheWorld;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Shared by nearly all the tests here. The state and the command line buffer are members because
// messages keep reaching the state long after Start has returned.
class ConversationTest : public ::testing::Test {
 protected:
  // Split the command line, reset the scripted world, and deliver the window's first
  // message the way CreateWindow does.
  EventResult Start(const Script& script,
                    const std::string& command_line = "C:\\WINDOWS D:\\APPS") {
    // SplitCommandLine gets a writable, zero-terminated buffer. The string's characters are copied
    // without their terminator, so it is appended by hand; an empty command line thus still gives
    // a valid pointer to a single zero.
    command_line_ = std::vector<char>(command_line.begin(), command_line.end());
    command_line_.push_back('\0');
    // The state is replaced before the directories are filled in, as the other order would wipe
    // them. Both must be done before the creation message, because command 1 can go out while that
    // message is being handled.
    state_ = GrplinkState{};
    state_.dirs = SplitCommandLine(command_line_.data());
    scripted::Reset(state_, script);
    return scripted::CreateWindowMessage();
  }

  // Runs after each test of this fixture and of those derived from it, so a test also fails on
  // errors the scripted world has collected, even when its own expectations hold.
  void TearDown() override { EXPECT_THAT(scripted::FinalErrors(), IsEmpty()); }

  // Matches by prefix, so the length of the text decides how much is counted: "post-terminate"
  // takes in every receiver, while "post-terminate to shell" takes in one. "new-block B1" would
  // also match a B10, which cannot matter while a run makes at most eight blocks.
  static int Count(const std::string& prefix) {
    int n = 0;
    for (const std::string& line : TheWorld().log) {
      if (line.compare(0, prefix.size(), prefix) == 0) ++n;
    }
    return n;
  }

  GrplinkState state_;
  std::vector<char> command_line_;
};

// Pins the full log of a run where everything succeeds. The atoms PROGMAN are deleted in two
// pairs: the first pair goes while the answer is handled inside the broadcast, the second after
// the broadcast has returned.
TEST_F(ConversationTest, CompleteRunInExactOrder) {
  EXPECT_EQ(Start(Script{}), EventResult::Default);  // the creation message itself

  // During the window's creation: the initiate, the nested answer, command 1.
  EXPECT_THAT(TheWorld().log,
              ElementsAre("add-atom PROGMAN", "add-atom PROGMAN",
                          "broadcast-initiate from grplink app PROGMAN topic PROGMAN",
                          "delete-atom PROGMAN", "delete-atom PROGMAN",
                          "new-block B1 [DeleteGroup(Tamber Applications)]",
                          "post-execute B1 to progman from grplink", "broadcast-done",
                          "delete-atom PROGMAN", "delete-atom PROGMAN"));
  // Emptied so that the next expectation covers the message loop alone. Each acknowledgement there
  // frees the block it answers before the next block is made, so one command is outstanding at a
  // time.
  TheWorld().log.clear();

  scripted::RunMessageLoop();
  EXPECT_THAT(
      TheWorld().log,
      ElementsAre("free-block B1",
                  "new-block B2 [CreateGroup(Tamber Applications,C:\\WINDOWS\\tamber.grp)]",
                  "post-execute B2 to progman from grplink", "free-block B2",
                  "new-block B3 [AddItem(D:\\APPS\\velloq.exe,Velloq!,D:\\APPS\\velloq.exe)]",
                  "post-execute B3 to progman from grplink", "free-block B3",
                  "new-block B4 [AddItem(D:\\APPS\\gallix.exe,GALLIX,D:\\APPS\\gallix.exe)]",
                  "post-execute B4 to progman from grplink", "free-block B4",
                  "new-block B5 [AddItem(D:\\APPS\\outlyn.exe,Tamber OUTLYN,D:\\APPS\\outlyn.exe)]",
                  "post-execute B5 to progman from grplink", "free-block B5",
                  "new-block B6 [AddItem(D:\\APPS\\kernbox.exe,KERNBOX,D:\\APPS\\kernbox.exe)]",
                  "post-execute B6 to progman from grplink", "free-block B6",
                  "new-block B7 [ShowGroup(Tamber Applications,1)]",
                  "post-execute B7 to progman from grplink", "free-block B7",
                  "new-block B8 [ExitProgman(TRUE)]", "post-execute B8 to progman from grplink",
                  "free-block B8", "box 10 caption 12 owner grplink", "box-dismissed",
                  "post-terminate to progman from grplink", "post-quit 0"));

  // The step is 1 once command 1 is out and 8 once command 8 is out. The last acknowledgement
  // moves it to 9, where the closing box is shown instead of a command being sent.
  EXPECT_EQ(state_.step, 9);
  EXPECT_EQ(state_.conversation.last_sent, kWmDdeTerminate);
  EXPECT_EQ(state_.conversation.server, kProgman);
  EXPECT_EQ(state_.conversation.client, kClient);
  for (const auto& entry : TheWorld().blocks) {
    EXPECT_EQ(entry.second.state, scripted::BlockState::Freed) << entry.second.text;
  }
}

// One command line and the eight texts it must produce. The first directory goes into CreateGroup
// and the second into the four AddItem commands, so the cases show which part of the line ended up
// where.
struct CommandLineCase {
  const char* name;
  const char* command_line;
  std::vector<std::string> commands;
};

class FilledCommandsTest : public ConversationTest,
                           public ::testing::WithParamInterface<CommandLineCase> {};

// Looks at what the server received and not at the log, so it holds whatever the order of atoms
// and blocks around the commands.
TEST_P(FilledCommandsTest, ServerReceivesTheEightFilledCommands) {
  Start(Script{}, GetParam().command_line);
  scripted::RunMessageLoop();
  EXPECT_THAT(TheWorld().executed, ElementsAreArray(GetParam().commands));
  EXPECT_THAT(TheWorld().boxes, ElementsAre(IDS_GROUP_CREATED));
}

// Splitting happens at the space. Without one the whole line is the first directory and the second
// is empty; an empty line leaves both empty. The backslash before the file name is written in any
// case, so an empty directory gives "\\velloq.exe".
INSTANTIATE_TEST_SUITE_P(
    CommandLines, FilledCommandsTest,
    ::testing::Values(
        CommandLineCase{"WindowsAndApps", "C:\\WINDOWS D:\\APPS", kCommandsForWindowsAndApps},
        CommandLineCase{"Empty",
                        "",
                        {"[DeleteGroup(Tamber Applications)]",
                         "[CreateGroup(Tamber Applications,\\tamber.grp)]",
                         "[AddItem(\\velloq.exe,Velloq!,\\velloq.exe)]",
                         "[AddItem(\\gallix.exe,GALLIX,\\gallix.exe)]",
                         "[AddItem(\\outlyn.exe,Tamber OUTLYN,\\outlyn.exe)]",
                         "[AddItem(\\kernbox.exe,KERNBOX,\\kernbox.exe)]",
                         "[ShowGroup(Tamber Applications,1)]", "[ExitProgman(TRUE)]"}},
        CommandLineCase{"NoSpace",
                        "C:\\WINDOWS",
                        {"[DeleteGroup(Tamber Applications)]",
                         "[CreateGroup(Tamber Applications,C:\\WINDOWS\\tamber.grp)]",
                         "[AddItem(\\velloq.exe,Velloq!,\\velloq.exe)]",
                         "[AddItem(\\gallix.exe,GALLIX,\\gallix.exe)]",
                         "[AddItem(\\outlyn.exe,Tamber OUTLYN,\\outlyn.exe)]",
                         "[AddItem(\\kernbox.exe,KERNBOX,\\kernbox.exe)]",
                         "[ShowGroup(Tamber Applications,1)]", "[ExitProgman(TRUE)]"}}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) {
      return std::string(info.param.name);
    });

// Guards against a fixed-size command buffer. The directory has 3 + 900 = 903 characters and
// appears twice in an AddItem text, which makes command 5 1854 characters long.
TEST_F(ConversationTest, LongDirectoriesReachTheServerWhole) {
  const std::string dir = "D:\\" + std::string(900, 'd');
  Start(Script{}, "C:\\W " + dir);
  scripted::RunMessageLoop();
  // Fatal on purpose, since the next line indexes the list. Index 4 is command 5, as the list
  // counts from 0 and the commands from 1.
  ASSERT_EQ(TheWorld().executed.size(), 8u);
  EXPECT_EQ(TheWorld().executed[4],
            "[AddItem(" + dir + "\\outlyn.exe,Tamber OUTLYN," + dir + "\\outlyn.exe)]");
}

// Acknowledgement statuses: the sequence never changes, only the closing text does.
struct StatusCase {
  const char* name;
  int command;  // 0: every command
  std::uint16_t status;
  int expected_text;
};

class AckStatusTest : public ConversationTest, public ::testing::WithParamInterface<StatusCase> {};

// A refusal must not stop or reorder anything: all eight commands still arrive, and there is still
// one box, one terminate and one quit. Only the text and the exit status may differ.
TEST_P(AckStatusTest, SequenceGoesOnAndClosingTextFollowsRefusals) {
  const StatusCase& c = GetParam();
  Script script;
  // The status array is indexed by command number, so the loop runs from 1 to 8 and leaves index 0
  // alone.
  for (int n = 1; n <= 8; ++n) {
    if (c.command == 0 || c.command == n) script.status[n] = c.status;
  }
  Start(script);
  scripted::RunMessageLoop();

  EXPECT_THAT(TheWorld().executed, ElementsAreArray(kCommandsForWindowsAndApps));
  EXPECT_THAT(TheWorld().boxes, ElementsAre(c.expected_text));
  EXPECT_EQ(Count("box " + std::to_string(c.expected_text) + " caption 12 owner grplink"), 1);
  EXPECT_EQ(Count("post-terminate to progman"), 1);
  EXPECT_EQ(TheWorld().quits, 1);
  // Asked again after the run has ended, so the record of refusals must still be in the state and
  // give the same answer as the box did.
  EXPECT_EQ(ClosingTextId(state_), c.expected_text);
  // The exit status says what the box says: 1 for a group not made complete.
  EXPECT_EQ(Count(c.expected_text == IDS_GROUP_CREATED ? "post-quit 0" : "post-quit 1"), 1);
  EXPECT_THAT(TheWorld().problems, IsEmpty());
}

// Only bit 0x8000 counts as success: 0x80FF is accepted, while 0x00FF and busy, 0x4000, are
// refusals. A refusal matters for commands 2 to 6, which create the group and add its items.
// Refusing DeleteGroup, ShowGroup or ExitProgman still ends with the group reported as created.
INSTANTIATE_TEST_SUITE_P(
    Statuses, AckStatusTest,
    ::testing::Values(StatusCase{"AllPositive", 0, kDdeAckPositive, IDS_GROUP_CREATED},
                      StatusCase{"PositiveWithAppBits", 0, kDdeAckPositive | 0x00FF,
                                 IDS_GROUP_CREATED},
                      StatusCase{"AllNegative", 0, 0, IDS_GROUP_INCOMPLETE},
                      StatusCase{"AllBusy", 0, kDdeAckBusy, IDS_GROUP_INCOMPLETE},
                      StatusCase{"DeleteGroupNegative", 1, 0, IDS_GROUP_CREATED},
                      StatusCase{"DeleteGroupBusy", 1, kDdeAckBusy, IDS_GROUP_CREATED},
                      StatusCase{"CreateGroupNegative", 2, 0, IDS_GROUP_INCOMPLETE},
                      StatusCase{"CreateGroupBusy", 2, kDdeAckBusy, IDS_GROUP_INCOMPLETE},
                      StatusCase{"VelloqNegative", 3, 0, IDS_GROUP_INCOMPLETE},
                      StatusCase{"GallixNegative", 4, 0, IDS_GROUP_INCOMPLETE},
                      StatusCase{"OutlynBusy", 5, kDdeAckBusy, IDS_GROUP_INCOMPLETE},
                      StatusCase{"KernboxNegative", 6, 0x00FF, IDS_GROUP_INCOMPLETE},
                      StatusCase{"ShowGroupNegative", 7, 0, IDS_GROUP_CREATED},
                      StatusCase{"ExitProgmanNegative", 8, 0, IDS_GROUP_CREATED}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// In the default script the answer arrives nested inside the broadcast. Here it is queued instead,
// so creation ends with the program's own atoms deleted and no server known. The sequence must
// start from the later message just the same.
TEST_F(ConversationTest, AnswerAfterTheBroadcastReturnedStartsTheSequence) {
  Script script;
  script.first_answer_after_broadcast = true;
  Start(script);
  EXPECT_THAT(TheWorld().log,
              ElementsAre("add-atom PROGMAN", "add-atom PROGMAN",
                          "broadcast-initiate from grplink app PROGMAN topic PROGMAN",
                          "broadcast-done", "delete-atom PROGMAN", "delete-atom PROGMAN"));
  EXPECT_EQ(state_.conversation.server, 0u);

  // Exactly one message is handled, the queued answer. It has to fix the server and post command 1
  // in the same step.
  scripted::DispatchQueued(1);
  EXPECT_EQ(state_.conversation.server, kProgman);
  EXPECT_EQ(TheWorld().log.back(), "post-execute B1 to progman from grplink");

  scripted::RunMessageLoop();
  EXPECT_THAT(TheWorld().executed, ElementsAreArray(kCommandsForWindowsAndApps));
  EXPECT_THAT(TheWorld().boxes, ElementsAre(IDS_GROUP_CREATED));
}

// With nobody answering there is no timeout: the loop runs dry without a quit, and it takes the
// window's closing to end the program and report the problem.
TEST_F(ConversationTest, NoServerAnsweringSendsNothingUntilTheWindowCloses) {
  Script script;
  script.answering.clear();
  Start(script);
  scripted::RunMessageLoop();

  EXPECT_THAT(TheWorld().log,
              ElementsAre("add-atom PROGMAN", "add-atom PROGMAN",
                          "broadcast-initiate from grplink app PROGMAN topic PROGMAN",
                          "broadcast-done", "delete-atom PROGMAN", "delete-atom PROGMAN"));
  EXPECT_EQ(TheWorld().quits, 0);

  // Ordinary messages still go to the default handling; closing the window ends it.
  EXPECT_EQ(scripted::Deliver(Queued{EventKind::Other, 0, 0, 0}), EventResult::Default);
  EXPECT_EQ(scripted::Deliver(Queued{EventKind::Destroy, 0, 0, 0}), EventResult::Handled);
  // Status 2 stands for a conversation that was cut short or never began, as against 0 and 1,
  // which follow a closing box.
  EXPECT_EQ(TheWorld().log.back(), "post-quit 2");
  EXPECT_THAT(TheWorld().problems,
              ElementsAre("GRPLINK: no Program Manager answered (DDE service PROGMAN); the Tamber "
                          "Applications group was not created."));
  EXPECT_EQ(TheWorld().quits, 1);
  EXPECT_THAT(TheWorld().executed, IsEmpty());
  EXPECT_THAT(TheWorld().blocks, IsEmpty());
}

// The parameter is the number of the command after which the server ends the conversation.
class ServerTerminatesTest : public ConversationTest, public ::testing::WithParamInterface<int> {};

// With 3, the acknowledgement of command 3 is handled first and sends command 4; then the
// terminate arrives. So 4 commands were executed and the report names command 4 of 8. The
// terminate is not answered with one of our own, and no closing box appears.
TEST_P(ServerTerminatesTest, EndsAtOnceWithoutFurtherCommandsOrBox) {
  const int after = GetParam();
  Script script;
  script.server_terminates_after = after;
  Start(script);
  scripted::RunMessageLoop();

  // The acknowledgement queued before the terminate still released one more command.
  EXPECT_EQ(TheWorld().executed.size(), static_cast<size_t>(after + 1));
  EXPECT_THAT(TheWorld().boxes, IsEmpty());
  EXPECT_EQ(Count("post-terminate"), 0);
  EXPECT_EQ(TheWorld().quits, 1);
  EXPECT_EQ(TheWorld().log.back(), "post-quit 2");
  EXPECT_THAT(TheWorld().problems,
              ElementsAre("GRPLINK: Program Manager ended the conversation at command " +
                          std::to_string(after + 1) +
                          " of 8; the Tamber Applications group is not complete."));
}

// 7 is the highest value that leaves a command to be released. After 8 the closing box comes up
// instead, which the next test covers.
INSTANTIATE_TEST_SUITE_P(AfterCommand, ServerTerminatesTest, ::testing::Values(1, 3, 6, 7));

// The box runs its own message handling, so the server's terminate is dealt with while the box is
// still open. That is why the quit is logged before the dismissal. Once the box is gone the
// program still posts its own terminate, but it must not post a second quit.
TEST_F(ConversationTest, TerminateWhileTheBoxIsShownPostsQuitThenTheTerminateFollows) {
  Script script;
  script.server_terminates_after = 8;
  Start(script);
  scripted::RunMessageLoop();

  // Only the last five entries matter here. A run that reaches the box has logged far more than
  // that, so stepping back from the end stays inside the log.
  std::vector<std::string> tail(TheWorld().log.end() - 5, TheWorld().log.end());
  EXPECT_THAT(tail, ElementsAre("free-block B8", "box 10 caption 12 owner grplink", "post-quit 0",
                                "box-dismissed", "post-terminate to progman from grplink"));
  EXPECT_EQ(TheWorld().quits, 1);
}

class DestroyMidwayTest : public ConversationTest, public ::testing::WithParamInterface<int> {};

// With 2, commands 1 and 2 are acknowledged and command 3 is out, so three were executed and the
// report names command 3. With 0 the window closes while command 1 still waits for its answer.
TEST_P(DestroyMidwayTest, WindowClosedBeforeTheEndStopsTheSequence) {
  const int acknowledged = GetParam();
  Start(Script{});
  scripted::DispatchQueued(acknowledged);
  scripted::Deliver(Queued{EventKind::Destroy, 0, 0, 0});
  scripted::RunMessageLoop();  // the loop sees the quit message and ends

  EXPECT_EQ(TheWorld().executed.size(), static_cast<size_t>(acknowledged + 1));
  EXPECT_THAT(TheWorld().boxes, IsEmpty());
  EXPECT_EQ(TheWorld().quits, 1);
  EXPECT_EQ(TheWorld().log.back(), "post-quit 2");
  EXPECT_THAT(
      TheWorld().problems,
      ElementsAre("GRPLINK: the window was closed at command " + std::to_string(acknowledged + 1) +
                  " of 8, before Program Manager had answered; the Tamber Applications "
                  "group is not complete."));
}

INSTANTIATE_TEST_SUITE_P(AfterAcks, DestroyMidwayTest, ::testing::Values(0, 2, 5, 7));

// Once the terminate has been sent, acknowledgements are dead letters, whether they name the last
// block, 0x1008, or one that never existed. The server's own terminate is still honoured and is
// what ends the program.
TEST_F(ConversationTest, AcknowledgementAfterTheTerminateIsIgnored) {
  Script script;
  script.answer_terminate = false;  // the server stays silent after our terminate
  Start(script);
  scripted::RunMessageLoop();
  ASSERT_EQ(state_.conversation.last_sent, kWmDdeTerminate);
  ASSERT_EQ(TheWorld().quits, 0);
  // The log length serves as a snapshot: if it stays the same, no block was freed, no command
  // posted and no box shown.
  const size_t logged = TheWorld().log.size();

  EXPECT_EQ(ClassifyAck(state_, kProgman), AckKind::Ignored);
  scripted::Deliver(Queued{EventKind::Ack, kProgman, kDdeAckPositive, 0x1008});
  scripted::Deliver(Queued{EventKind::Ack, kProgman, 0, 0x2222});
  EXPECT_EQ(TheWorld().log.size(), logged);
  EXPECT_EQ(state_.step, 9);

  scripted::Deliver(Queued{EventKind::Terminate, kProgman, 0, 0});
  EXPECT_EQ(TheWorld().quits, 1);
}

// An acknowledgement counts only if it names the block now awaited. Block Bn has the number 0x1000
// + n, so B2 is awaited as 0x1002 and a repeated 0x1001 must change nothing. Acting on it would
// free B1 twice and send command 3 too early.
TEST_F(ConversationTest, AcknowledgementNamingAnotherBlockIsIgnored) {
  Start(Script{});
  scripted::DispatchQueued(1);  // command 1 acknowledged, command 2 awaits
  const size_t logged = TheWorld().log.size();

  scripted::Deliver(Queued{EventKind::Ack, kProgman, kDdeAckPositive, 0x1001});  // B1 again
  scripted::Deliver(Queued{EventKind::Ack, kProgman, kDdeAckPositive, 0x7777});  // no block
  // No block is named at all and the sender is not the server; this too must leave the step where
  // it is.
  scripted::Deliver(Queued{EventKind::Ack, kStranger, kDdeAckPositive, 0});
  EXPECT_EQ(TheWorld().log.size(), logged);
  EXPECT_EQ(state_.step, 2);

  scripted::RunMessageLoop();
  EXPECT_THAT(TheWorld().executed, ElementsAreArray(kCommandsForWindowsAndApps));
  // Eight blocks, eight frees: none of the stray messages caused an extra one.
  EXPECT_EQ(Count("free-block"), 8);
}

// The stray terminate is reported as handled, so it does not go on to the default handling, yet it
// has no effect on the conversation with the real server.
TEST_F(ConversationTest, TerminateFromAnotherWindowIsIgnored) {
  Start(Script{});
  scripted::DispatchQueued(2);
  EXPECT_EQ(scripted::Deliver(Queued{EventKind::Terminate, kStranger, 0, 0}), EventResult::Handled);
  EXPECT_EQ(TheWorld().quits, 0);
  scripted::RunMessageLoop();
  EXPECT_THAT(TheWorld().boxes, ElementsAre(IDS_GROUP_CREATED));
  EXPECT_EQ(TheWorld().quits, 1);
}

// No server is known at this point, so the sender matches nothing and no quit follows. The
// window's closing still ends the program.
TEST_F(ConversationTest, TerminateBeforeAnyServerIsIgnored) {
  Script script;
  script.answering.clear();
  Start(script);
  scripted::Deliver(Queued{EventKind::Terminate, kStranger, 0, 0});
  EXPECT_EQ(TheWorld().quits, 0);
  scripted::Deliver(Queued{EventKind::Destroy, 0, 0, 0});
  EXPECT_EQ(TheWorld().quits, 1);
}

// A block that cannot be made or posted: that command is lost, nothing is left
// allocated, and the window waits to be closed.
struct DeliveryFailure {
  const char* name;
  int fail_allocation_of;
  int fail_post_of;
};

class DeliveryFailureTest : public ConversationTest,
                            public ::testing::WithParamInterface<DeliveryFailure> {};

// With the fourth allocation failing, commands 1 to 3 are executed, the step stays at 4 and no
// quit follows. No acknowledgement can come for a command that never left, so nothing moves the
// sequence on until the window closes.
TEST_P(DeliveryFailureTest, SequenceStopsWhereItIs) {
  const DeliveryFailure& c = GetParam();
  const int failing = c.fail_allocation_of != 0 ? c.fail_allocation_of : c.fail_post_of;
  Script script;
  script.fail_allocation_of = c.fail_allocation_of;
  script.fail_post_of = c.fail_post_of;
  Start(script);
  scripted::RunMessageLoop();

  EXPECT_EQ(TheWorld().executed.size(), static_cast<size_t>(failing - 1));
  EXPECT_EQ(state_.step, failing);  // the step counter already counts the lost command
  EXPECT_THAT(TheWorld().boxes, IsEmpty());
  EXPECT_EQ(TheWorld().quits, 0);
  const std::vector<std::string>& log = TheWorld().log;
  if (c.fail_post_of != 0) {
    // The block that could not be posted is freed at once.
    const std::string block = "B" + std::to_string(failing);
    auto failed = std::find(log.begin(), log.end(),
                            "post-execute " + block + " to progman from grplink failed");
    // Both checks are fatal because the line after them reads the entry that follows the failed
    // post; without them a log that ends early would be read past its end.
    ASSERT_NE(failed, log.end());
    ASSERT_NE(failed + 1, log.end());
    EXPECT_EQ(*(failed + 1), "free-block " + block);
    EXPECT_EQ(Count("new-block B"), failing);
  } else {
    // A failed allocation is logged with the command text but no block name, so the two prefixes
    // separate the blocks that were made, failing - 1 of them, from the single one that was not.
    EXPECT_EQ(Count("new-block B"), failing - 1);
    EXPECT_EQ(Count("new-block ["), 1);
  }

  scripted::Deliver(Queued{EventKind::Destroy, 0, 0, 0});
  EXPECT_EQ(TheWorld().quits, 1);
  EXPECT_EQ(TheWorld().log.back(), "post-quit 2");
  EXPECT_EQ(TheWorld().problems.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Failures, DeliveryFailureTest,
                         ::testing::Values(DeliveryFailure{"AllocateFirst", 1, 0},
                                           DeliveryFailure{"AllocateFourth", 4, 0},
                                           DeliveryFailure{"AllocateLast", 8, 0},
                                           DeliveryFailure{"PostFirst", 0, 1},
                                           DeliveryFailure{"PostFifth", 0, 5},
                                           DeliveryFailure{"PostLast", 0, 8}),
                         [](const ::testing::TestParamInfo<DeliveryFailure>& info) {
                           return std::string(info.param.name);
                         });

// Calls PostCommand and EndConversation directly, with a client but no server, so the state that
// Start would build is set by hand. The block is made first and then freed, as there is nobody to
// post it to.
TEST_F(ConversationTest, PostCommandWithoutServerFreesTheBlock) {
  state_ = GrplinkState{};
  scripted::Reset(state_, Script{});
  state_.started = 1;
  state_.conversation.client = kClient;
  PostCommand(state_, "[ExitProgman(TRUE)]");
  EXPECT_THAT(TheWorld().log, ElementsAre("new-block B1 [ExitProgman(TRUE)]", "free-block B1"));
  // The last message sent is recorded although nothing was posted, but no block is awaited, so no
  // later acknowledgement can be taken for this command. EndConversation likewise records the
  // terminate without posting one.
  EXPECT_EQ(state_.conversation.last_sent, kWmDdeExecute);
  EXPECT_EQ(state_.awaited_block, 0u);

  EndConversation(state_);
  EXPECT_EQ(state_.conversation.last_sent, kWmDdeTerminate);
  EXPECT_EQ(Count("post-terminate"), 0);
}

// The broadcast reaches every window, so more than one may answer. The first one keeps the
// conversation; the second has its atoms deleted and gets a terminate at once, still inside the
// broadcast. Its terminate in reply comes from a window that is not the server and must not end
// the program.
TEST_F(ConversationTest, SecondServerIsSentAwayAndItsTerminateIgnored) {
  Script script;
  script.answering = {kProgman, kShell};
  Start(script);

  EXPECT_THAT(TheWorld().log,
              ElementsAre("add-atom PROGMAN", "add-atom PROGMAN",
                          "broadcast-initiate from grplink app PROGMAN topic PROGMAN",
                          "delete-atom PROGMAN", "delete-atom PROGMAN",
                          "new-block B1 [DeleteGroup(Tamber Applications)]",
                          "post-execute B1 to progman from grplink",
                          // the shell's answer: its atoms go, its conversation ends
                          "delete-atom PROGMAN", "delete-atom PROGMAN",
                          "post-terminate to shell from grplink", "broadcast-done",
                          "delete-atom PROGMAN", "delete-atom PROGMAN"));
  EXPECT_EQ(state_.conversation.server, kProgman);

  // The shell's terminate in reply arrives between command 2 and its acknowledgement.
  scripted::RunMessageLoop();
  EXPECT_THAT(TheWorld().executed, ElementsAreArray(kCommandsForWindowsAndApps));
  EXPECT_THAT(TheWorld().boxes, ElementsAre(IDS_GROUP_CREATED));
  EXPECT_EQ(Count("post-terminate to shell"), 1);
  EXPECT_EQ(Count("post-terminate to progman"), 1);
  EXPECT_EQ(Count("free-block"), 8);
  EXPECT_EQ(TheWorld().quits, 1);
}

// The order of the answers alone decides. Here the shell comes first and receives the eight
// commands, while Program Manager is the one sent away.
TEST_F(ConversationTest, FirstAnswerFixesTheServerWhicheverWindowItIs) {
  Script script;
  script.answering = {kShell, kProgman};
  Start(script);
  EXPECT_EQ(state_.conversation.server, kShell);
  EXPECT_EQ(Count("post-terminate to progman from grplink"), 1);
  scripted::RunMessageLoop();
  EXPECT_EQ(TheWorld().executed.size(), 8u);
  EXPECT_EQ(Count("post-terminate to shell"), 1);
  EXPECT_EQ(TheWorld().quits, 1);
}

// By the time the second answer arrives command 1 is already out, so the answer could pass for its
// acknowledgement. That would free B1 while it is still in use and move the step to 2.
TEST_F(ConversationTest, ExtraAnswerDuringBroadcastIsNotACommandAcknowledgement) {
  Script script;
  script.answering = {kProgman, kShell};
  Start(script);
  EXPECT_EQ(state_.step, 1);
  EXPECT_EQ(state_.awaited_block, 0x1001u);  // B1 still awaits its own acknowledgement
  EXPECT_EQ(Count("free-block"), 0);
}

// The window's first message starts the conversation exactly once, whatever it is,
// and is then handled like any other.
struct FirstMessageCase {
  const char* name;
  Queued message;
  EventResult expected;
  int quits;
};

class FirstMessageTest : public ConversationTest,
                         public ::testing::WithParamInterface<FirstMessageCase> {};

TEST_P(FirstMessageTest, StartsOnceAndIsHandledNormally) {
  const FirstMessageCase& c = GetParam();
  // Start is not used here, since it would deliver the creation message first and the case under
  // test would no longer be the first one.
  state_ = GrplinkState{};
  scripted::Reset(state_, Script{});
  EXPECT_EQ(scripted::Deliver(c.message), c.expected);
  EXPECT_EQ(state_.started, 1);
  EXPECT_EQ(Count("broadcast-initiate"), 1);
  EXPECT_EQ(TheWorld().quits, c.quits);

  // Two more messages show that the start flag holds: there is still one broadcast and one first
  // block.
  scripted::Deliver(Queued{EventKind::Other, 0, 0, 0});
  scripted::Deliver(Queued{EventKind::Other, 0, 0, 0});
  EXPECT_EQ(Count("broadcast-initiate"), 1);
  EXPECT_EQ(Count("new-block B1"), 1);
  // Destroy as the first message has already posted the quit, so only the other cases can go on to
  // all eight commands.
  if (c.quits == 0) {
    scripted::RunMessageLoop();
    EXPECT_EQ(TheWorld().executed.size(), 8u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FirstMessageTest,
    ::testing::Values(
        FirstMessageCase{"Other", {EventKind::Other, 0, 0, 0}, EventResult::Default, 0},
        FirstMessageCase{"Destroy", {EventKind::Destroy, 0, 0, 0}, EventResult::Handled, 1},
        FirstMessageCase{"TerminateFromStranger",
                         {EventKind::Terminate, kStranger, 0, 0},
                         EventResult::Handled,
                         0},
        FirstMessageCase{"AckFromStranger",
                         {EventKind::Ack, kStranger, kDdeAckPositive, 0x5555},
                         EventResult::Handled,
                         0}),
    [](const ::testing::TestParamInfo<FirstMessageCase>& info) {
      return std::string(info.param.name);
    });

class AtomFailureTest : public ConversationTest, public ::testing::WithParamInterface<int> {};

// The parameter says which of the two atom additions fails. Either way one atom exists and has to
// be deleted, and the broadcast must not go out with half of its names. Without a broadcast no
// server answers, so no command follows.
TEST_P(AtomFailureTest, NoInitiateWithoutBothAtoms) {
  Script script;
  script.fail_atom_add = GetParam();
  Start(script);
  scripted::RunMessageLoop();
  EXPECT_EQ(Count("broadcast-initiate"), 0);
  EXPECT_EQ(Count("delete-atom PROGMAN"), 1);  // the atom that was added
  EXPECT_THAT(TheWorld().executed, IsEmpty());
  EXPECT_EQ(TheWorld().quits, 0);
}

INSTANTIATE_TEST_SUITE_P(WhichAtom, AtomFailureTest, ::testing::Values(1, 2));

// Needs no scripted world, as the classification depends only on the state and the sender. The
// checks build on one another: each changes the state left by the one before.
TEST(ClassifyAck, ByLastMessageSentAndBroadcast) {
  GrplinkState state;
  EXPECT_EQ(ClassifyAck(state, kProgman), AckKind::Ignored);
  state.conversation.last_sent = kWmDdeInitiate;
  EXPECT_EQ(ClassifyAck(state, kProgman), AckKind::InitiateAnswer);
  state.broadcasting = true;
  EXPECT_EQ(ClassifyAck(state, kProgman), AckKind::InitiateAnswer);  // no server yet
  state.conversation.server = kProgman;
  state.conversation.last_sent = kWmDdeExecute;
  // The same message from the shell is an extra answer while the broadcast runs and a command
  // answer afterwards. The sender is compared with the server only during the broadcast, so an
  // acknowledgement from a stranger has to be turned down after classification.
  EXPECT_EQ(ClassifyAck(state, kShell), AckKind::ExtraAnswer);
  EXPECT_EQ(ClassifyAck(state, kProgman), AckKind::CommandAnswer);
  state.broadcasting = false;
  EXPECT_EQ(ClassifyAck(state, kShell), AckKind::CommandAnswer);
  state.conversation.last_sent = kWmDdeTerminate;
  EXPECT_EQ(ClassifyAck(state, kProgman), AckKind::Ignored);
}

}  // namespace
}  // namespace grplink
