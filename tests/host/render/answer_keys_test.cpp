// The start-up answers of the options, typed into the dialog in place of the user.
#include "host/render/answer_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "frame/command_keys.h"
#include "frame/main_loop.h"
#include "frame/startup.h"
#include "host/sim/simulated_host.h"
#include "platform/pc.h"

namespace rhythmate::host {
namespace {

std::string typed(const std::vector<KeyStroke>& keys) {
  std::string text;
  for (const KeyStroke& k : keys) text.push_back(static_cast<char>(k.character));
  return text;
}

HostOptions parsed(std::vector<std::string> arguments) {
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  const ParsedOptions options = parseHostOptions(views);
  EXPECT_TRUE(options.options) << options.error;
  return options.options.value_or(HostOptions{});
}

TEST(TextAsTyped, GivesTheTerminalsKeys) {
  std::string problem;
  const auto keys = keysOfText("-4 4\xc2\xbd", problem);  // "½" is a PC character
  ASSERT_TRUE(keys) << problem;
  ASSERT_EQ(keys->size(), 5u);
  EXPECT_EQ(typed(*keys), "-4 4\xab");  // ½ is code 171 of the PC's code page
  EXPECT_EQ((*keys)[0].scan, 12);       // the main-row minus key
  EXPECT_EQ((*keys)[2].scan, 57);       // the space bar
  EXPECT_EQ((*keys)[4].scan, 0);        // typed through the Alt keypad
}

TEST(TextAsTyped, RefusesWhatCannotBeTyped) {
  // A euro sign; no UTF-8: a stray byte, a cut sequence, an overlong 'q', a surrogate, past
  // U+10FFFF.
  for (const char* text :
       {"4\xe2\x82\xac", "4\xff", "4\xc3", "4\xc1\xb1", "4\xed\xa0\x80", "4\xf4\x90\x80\x80"}) {
    std::string problem;
    EXPECT_FALSE(keysOfText(text, problem)) << text;
    EXPECT_NE(problem.find("byte 2"), std::string::npos) << problem;
  }
}

struct DialogCase {
  std::vector<std::string> arguments;
  std::string keys;  // the characters typed, in order ('\r' for Enter)
};

class DialogAnswersFromOptions : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogAnswersFromOptions, AnswerEveryQuestionInTurn) {
  std::string problem;
  const auto answers = dialogAnswers(parsed(GetParam().arguments), problem);
  ASSERT_TRUE(answers) << problem;
  EXPECT_EQ(typed(answers->keys), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Options, DialogAnswersFromOptions,
    ::testing::Values(DialogCase{{}, ""},  // nothing answered: the questions are asked
                      DialogCase{{"--start"}, "\r\r\r\r"}, DialogCase{{"--video=M"}, "m\r\r\r"},
                      DialogCase{{"--rhythm=-4 4 6", "--tempo=90"}, "\r-4 4 6\r90\r\r"},
                      DialogCase{{"--accents=no", "--video=h"}, "h\r\rn"},
                      DialogCase{{"--accents=yes", "--tempo=", "--rhythm="}, "\r\r\ry"}));

// A key source of the user's own keys.
class UserKeys : public KeySource {
 public:
  explicit UserKeys(std::deque<KeyStroke>& keys) : keys_(keys) {}
  bool poll(KeyStroke& key) override {
    if (keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
  }

 private:
  std::deque<KeyStroke>& keys_;
};

// What one check point takes from the source: every key it gives until it gives none.
std::string checkPoint(KeySource& source) {
  std::string got;
  KeyStroke key;
  while (source.poll(key)) got.push_back(static_cast<char>(key.character));
  return got;
}

TEST(AnsweringKeys, TypesOneKeyPerCheckPointOnceTheLastIsTaken) {
  std::deque<KeyStroke> user;
  const std::vector<KeyStroke> answers = {keyOfCharacter('a'), keyOfCharacter('b'),
                                          keyOfCharacter('c')};
  AnsweringKeys keys(std::make_unique<UserKeys>(user), answers);
  EXPECT_EQ(checkPoint(keys), "a");  // before the PC exists: one a check point
  bool taken = false;
  keys.setTaken([&taken] { return taken; });
  EXPECT_EQ(checkPoint(keys), "");  // "a" still waits in the keyboard buffer
  taken = true;
  user.push_back(keyOfCharacter(3));  // Ctrl+C from the user goes first
  EXPECT_EQ(checkPoint(keys),
            "\x03"
            "b");
  EXPECT_FALSE(keys.done());
  const KeyStroke more[] = {keyOfCharacter('d')};
  keys.type(more);
  EXPECT_EQ(checkPoint(keys), "c");
  EXPECT_EQ(checkPoint(keys), "d");
  EXPECT_TRUE(keys.done());
  EXPECT_EQ(checkPoint(keys), "");
}

// A terminal's key source with a deadline of its own (a lone ESC waiting out its time).
class DueKeys : public KeySource {
 public:
  explicit DueKeys(double due) : due_(due) {}
  bool poll(KeyStroke&) override { return false; }
  double secondsUntilDue() const override { return due_; }

 private:
  double due_;
};

TEST(AnsweringKeys, TheUsersSourceKeepsItsDeadlines) {
  const std::vector<KeyStroke> answers = {keyOfCharacter('a')};
  EXPECT_DOUBLE_EQ(AnsweringKeys(std::make_unique<DueKeys>(0.025), answers).secondsUntilDue(),
                   0.025);
  EXPECT_LT(AnsweringKeys(std::make_unique<DueKeys>(-1), answers).secondsUntilDue(), 0);
}

// A host's waiter that counts the waits it was asked for.
class CountingWaiter : public Waiter {
 public:
  explicit CountingWaiter(int& waits) : waits_(waits) {}
  double wait(double) override {
    ++waits_;
    return 0;
  }
  void wake() override {}

 private:
  int& waits_;
};

TEST(AnsweringWaiter, WaitsOnlyWhileNoKeyIsReadyToBeTyped) {
  HostPorts ports;
  std::deque<KeyStroke> user;
  int waits = 0;
  ports.keys = std::make_unique<UserKeys>(user);
  ports.waiter = std::make_unique<CountingWaiter>(waits);
  const std::vector<KeyStroke> answers = {keyOfCharacter('a'), keyOfCharacter('b')};
  AnsweringKeys& keys = typeInto(ports, answers);
  bool taken = true;
  keys.setTaken([&taken] { return taken; });
  ports.waiter->wait(0.001);
  EXPECT_EQ(waits, 0);  // "a" is ready: the program goes on to its check point at once
  EXPECT_EQ(checkPoint(*ports.keys), "a");
  taken = false;
  ports.waiter->wait(0.001);
  EXPECT_EQ(waits, 1);  // "a" waits in the keyboard buffer: a real wait
  taken = true;
  EXPECT_EQ(checkPoint(*ports.keys), "b");
  ports.waiter->wait(0.001);
  EXPECT_EQ(waits, 2);  // nothing more to type
}

// The program on the simulated host up to a running bar, its dialog answered either by the
// options or by keys typed as a user types them.
struct Program {
  SimulatedHost sim;
  std::unique_ptr<Pc> pc;
  std::unique_ptr<Context> ctx;

  void start(AnsweringKeys* answering) {
    pc = std::make_unique<Pc>(sim.ports(), AdapterKind::Pages40);
    if (answering) answering->setTaken([this] { return pc->keyboard().waiting() == 0; });
    ctx = std::make_unique<Context>(*pc);
    startUp(*ctx);
    ctx->frame.keys.pendingKey = PendingKey::typed('R');
    dispatchKey(*ctx);
  }
  void runUntil(double seconds) {
    while (sim.now() < seconds && !ctx->frame.programEnded) mainLoopPass(*ctx);
  }
  std::string row(int r) const {
    std::string text;
    for (int c = 1; c <= 40; ++c) text.push_back(static_cast<char>(pc->text().cell(0, r, c).code));
    return text;
  }
};

struct SessionCase {
  std::vector<std::string> arguments;
  const char* typedKeys;  // what a user types for the same answers, SPACE last
  const char* timeSignature;
  int tempo;
  const char* accents;
};

class AnsweredSession : public ::testing::TestWithParam<SessionCase> {};

TEST_P(AnsweredSession, ReachesTheSameRunAsTypedAnswers) {
  const SessionCase& c = GetParam();
  std::string problem;
  const HostOptions options = parsed(c.arguments);
  const auto answers = dialogAnswers(options, problem);
  ASSERT_TRUE(answers) << problem;

  Program byOptions;
  std::vector<KeyStroke> keys = answers->keys;
  keys.push_back(keyOfCharacter(' '));  // --start
  AnsweringKeys* typing = &typeInto(byOptions.sim.ports(), keys);
  byOptions.start(typing);
  byOptions.runUntil(3.0);

  Program byUser;
  double at = 0.5;
  for (const char* k = c.typedKeys; *k != '\0'; ++k, at += 0.2) {
    byUser.sim.scriptKey(at, SimulatedHost::keyFor(*k));
  }
  byUser.start(nullptr);
  byUser.runUntil(at + 3.0);

  const Context& a = *byOptions.ctx;
  const Context& b = *byUser.ctx;
  EXPECT_TRUE(typing->done());
  EXPECT_EQ(a.engine.runState, RunState::Run);
  EXPECT_EQ(a.frame.videoType, b.frame.videoType);
  EXPECT_EQ(a.rhythm.rhythmText, b.rhythm.rhythmText);
  EXPECT_EQ(a.rhythm.beatCount, b.rhythm.beatCount);
  EXPECT_EQ(a.rhythm.accentsOn, std::string_view(c.accents) == "YES");
  EXPECT_EQ(a.rhythm.accentsOn, b.rhythm.accentsOn);
  EXPECT_EQ(a.tempo.tempo, c.tempo);
  EXPECT_EQ(a.tempo.tempo, b.tempo.tempo);
  // The Main page reads the same, in the same colours, down to the time signature; only
  // the spinner in the top left corner turns with the time of the run.
  for (int r = 1; r <= 15; ++r) {
    const int from = r == 1 ? 2 : 1;
    EXPECT_EQ(byOptions.row(r).substr(from - 1), byUser.row(r).substr(from - 1)) << "row " << r;
    for (int col = from; col <= 40; ++col) {
      ASSERT_EQ(byOptions.pc->text().cell(0, r, col).attribute,
                byUser.pc->text().cell(0, r, col).attribute)
          << "row " << r << " column " << col;
    }
  }
  EXPECT_NE(byOptions.row(15).find(c.timeSignature), std::string::npos) << byOptions.row(15);
  EXPECT_EQ(byOptions.row(18), byUser.row(18));  // the tempo
}

INSTANTIATE_TEST_SUITE_P(
    Options, AnsweredSession,
    ::testing::Values(
        SessionCase{{"--video=b", "--rhythm=-4 4 6", "--tempo=90", "--accents=no"},
                    "b-4 4 6\r90\rn ",
                    "14/16",
                    90,
                    "NO"},
        SessionCase{{"--rhythm=-3 6", "--tempo=1000"}, "\r-3 6\r1000\r\r ", "9/8", 255, "YES"},
        SessionCase{{"--start"}, "\r\r\r\r ", "4/4", 120, "YES"}));

}  // namespace
}  // namespace rhythmate::host
