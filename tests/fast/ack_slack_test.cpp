/*
 * Checks the extra wait allowed for acknowledgements: it grows with late ones, shrinks back slowly
 * and has an upper bound.
 */
#include "fast/ack_slack.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

TEST(AckSlack, StaysShortWhileAcknowledgementsComeEarly) {
  AckSlack slack;
  const Duration least = slack.slack();
  for (int i = 0; i < 100; ++i) slack.Observe(-300ms);
  EXPECT_EQ(slack.slack(), least);
}

TEST(AckSlack, CoversTheLatestLateAcknowledgementAndForgetsItSlowly) {
  AckSlack slack;
  const Duration least = slack.slack();
  slack.Observe(40ms);
  EXPECT_GE(slack.slack(), least + 40ms);
  // Twenty early acknowledgements may take less than 10 of the 40 ms away, while 500 more must
  // leave under 1 ms.
  for (int i = 0; i < 20; ++i) slack.Observe(-300ms);
  EXPECT_GT(slack.slack(), least + 30ms);
  for (int i = 0; i < 500; ++i) slack.Observe(-300ms);
  EXPECT_LT(slack.slack(), least + 1ms);
}

TEST(AckSlack, IsBounded) {
  AckSlack slack;
  slack.Observe(1h);
  EXPECT_LE(slack.slack(), 2s);
}

}  // namespace
