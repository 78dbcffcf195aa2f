// The host learns the answers of each rhythm entry through its record once the Main page
// shows the new rhythm: the lines as typed and the accent answer, once per entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/page_ids.h"
#include "frame/command_keys.h"
#include "support/session.h"

namespace rhythmate::testing {
namespace {

struct Told {
  std::string rhythm;
  std::string tempoLine;
  bool accentsOn = true;
  int tempo = 0;
  int pageInView = -1;  // the logical page when the host was told
};

class RecordForTest : public EntryRecord {
 public:
  RecordForTest(std::vector<Told>& told, const Context& ctx) : told_(told), ctx_(ctx) {}
  void entryTaken(const TakenAnswers& answers) override {
    told_.push_back({std::string(answers.rhythmCodes), std::string(answers.tempoCodes),
                     answers.accentsOn, answers.tempo, ctx_.frame.page.currentPage});
  }

 private:
  std::vector<Told>& told_;
  const Context& ctx_;
};

TEST(EntryRecord, EachEntryIsToldOnceTheMainPageShowsIt) {
  Session s;
  std::vector<Told> told;
  s.sim.ports().entryRecord = std::make_unique<RecordForTest>(told, s.ctx);
  // A rejected line is not an answer: only the line the analysis took is told.
  s.enter("4 0 4\r-4 4 6", "96", 'n');
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rhythm, "-4 4 6");
  EXPECT_EQ(told[0].tempoLine, "96");
  EXPECT_FALSE(told[0].accentsOn);
  EXPECT_EQ(told[0].tempo, 96);
  EXPECT_EQ(told[0].pageInView, kMainPage);

  // A new entry later in the session is told too: Enter gives the default bar, and a tempo
  // line that is no number the default tempo.
  s.runFor(0.5);
  s.enter("", "fast", '\r');
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1].rhythm, "4 4 4 4");
  EXPECT_EQ(told[1].tempoLine, "fast");
  EXPECT_EQ(told[1].tempo, 120);
  EXPECT_TRUE(told[1].accentsOn);
  EXPECT_EQ(told[1].pageInView, kMainPage);
}

TEST(EntryRecord, NothingIsToldWhileTheQuestionsWait) {
  Session s;
  std::vector<Told> told;
  s.sim.ports().entryRecord = std::make_unique<RecordForTest>(told, s.ctx);
  s.type("-4 4 6\r120\r");
  s.ctx.frame.keys.pendingKey = PendingKey::typed('R');
  // The accent question waits for ever without its key: a key arrives after 2 s of
  // virtual time, and nothing may have been told before it.
  bool looked = false;
  s.sim.onTime(s.sim.now() + 1.9, [&] {
    looked = true;
    EXPECT_TRUE(told.empty());
  });
  s.sim.scriptKey(s.sim.now() + 2.0, host::SimulatedHost::keyFor('y'));
  dispatchKey(s.ctx);
  EXPECT_TRUE(looked);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].tempoLine, "120");
}

}  // namespace
}  // namespace rhythmate::testing
