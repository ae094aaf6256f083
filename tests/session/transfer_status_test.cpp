// The status bar and the bars' tooltips while files move, on a clock the test steps.
#include "session/transfer_status.h"

#include <gtest/gtest.h>

#include <chrono>

#include "session/session_texts.h"
#include "tests/support/fake_window.h"
#include "tests/support/stepped_timers.h"
#include "transfer/transfer_slots.h"

namespace {

using namespace std::chrono_literals;

struct FixedLine final : TransferStatus::Line {
  std::string Mode() const override { return mode; }
  double CharactersPerSecond() const override { return 5760; }
  std::optional<double> SendRate(Instant) override { return send; }
  std::optional<double> ReceiveRate(Instant) override { return receive; }
  double SendShrink(Instant) override { return sendShrink; }
  double ReceiveShrink(Instant) override { return receiveShrink; }
  std::string mode = "Eski protokol";
  std::optional<double> send, receive;
  double sendShrink = 1, receiveShrink = 1;
};

struct StatusBench {
  StatusBench() { status.Refresh(); }
  // A file starts in the slot of bar 1..6.
  void Start(int bar, const std::string& name, std::int64_t size) {
    auto start = [&](auto& slot) {
      slot.active = true;
      slot.path = name;
    };
    if (bar <= kSlotCount) {
      start(state.uploads[bar - 1]);
      state.uploads[bar - 1].size = size;
    } else {
      start(state.downloads[bar - 1 - kSlotCount]);
      state.downloads[bar - 1 - kSlotCount].announced.size = static_cast<std::uint64_t>(size);
    }
    status.Follow();
  }
  // `seconds` of time, each second the upload in `slot` moving on by `bytes`.
  void Send(int slot, std::int64_t bytes, int seconds) {
    for (int second = 0; second < seconds; ++second) {
      state.uploads[slot].sent.length += static_cast<std::uint64_t>(bytes);
      timers.FireDue(timers.Now() + 1s);
      status.Follow();
    }
  }

  TransferSlots state;
  FakeWindow window;
  SteppedTimers timers;
  FixedLine line;
  TransferStatus status{state, window, timers, line};
};

TEST(StatusTexts, NumbersAndTimesAsATurkishReaderWritesThem) {
  EXPECT_EQ(ByteCount(0), "0");
  EXPECT_EQ(ByteCount(999), "999");
  EXPECT_EQ(ByteCount(1000), "1.000");
  EXPECT_EQ(ByteCount(294912), "294.912");
  EXPECT_EQ(ByteCount(1234567890), "1.234.567.890");
  EXPECT_EQ(RateText(5601.4), "5.601 bayt/sn");
  const struct {
    std::int64_t bytes;
    double rate;
    const char* text;
  } times[] = {{12'000, 1000, "12 sn kaldı"},     {1, 5000, "1 sn kaldı"},          {192'000, 1000, "3 dk 12 sn kaldı"},
               {3'900'000, 1000, "1 sa 5 dk kaldı"}, {5000, 0, "kalan süre ölçülüyor"}, {0, 1000, "0 sn kaldı"}};
  for (const auto& t : times) EXPECT_EQ(TimeLeftText(t.bytes, t.rate), t.text) << t.bytes << " at " << t.rate;
  EXPECT_EQ(ShrinkText(3.44), "sıkıştırma ×3,4");
  EXPECT_EQ(ShrinkText(12.06), "sıkıştırma ×12,1");
  EXPECT_EQ(ShrinkText(1.05), "sıkıştırma ×1,1");
  EXPECT_EQ(ShrinkText(1.02), "");
  EXPECT_EQ(ShrinkText(1), "");
  EXPECT_EQ(ShortName("rapor.pdf", 12), "rapor.pdf");
  EXPECT_EQ(ShortName("çok uzun bir dosya adı öğrencilerin.pdf", 16), "çok uzun b…n.pdf");
}

TEST(TransferStatus, OneFileIsToldInFullInTheStatusBarAndInItsBarsTooltip) {
  StatusBench bench;
  EXPECT_EQ(bench.window.status, "Eski protokol");
  bench.Start(1, "/home/ayse/belgeler/rapor.pdf", 40'000);
  bench.Send(0, 2000, 6);
  EXPECT_EQ(bench.window.status,
            "Eski protokol · giden rapor.pdf · %30 · 12.000 / 40.000 bayt · 2.000 bayt/sn · 14 sn kaldı");
  EXPECT_EQ(bench.window.barDetails[1], "rapor.pdf\n%30 · 12.000 / 40.000 bayt\n2.000 bayt/sn · 14 sn kaldı");
  bench.Start(6, "yıllık faaliyet raporu ve ekleri (son hâli).pdf", 1000);
  bench.state.uploads[0].active = false;
  bench.status.Refresh();
  EXPECT_EQ(bench.window.status, "Eski protokol · gelen yıllık faaliyet rapor… hâli).pdf · %0 · 0 / 1.000 bayt · "
                                 "0 bayt/sn · kalan süre ölçülüyor");
  EXPECT_TRUE(bench.window.barDetails[6].starts_with("yıllık faaliyet raporu ve ekleri (son hâli).pdf\n"));
  bench.state.downloads[2].active = false;
  bench.state.uploads[0].active = false;
  bench.status.Follow();
  EXPECT_EQ(bench.window.status, "Eski protokol");
}

// The fast mode reads a file ahead of the line, a window at once: the count jumps, the rate does not.
TEST(TransferStatus, NoRateShownGoesBeyondWhatTheLineCarries) {
  StatusBench bench;
  bench.Start(2, "video.mkv", 10'000'000);
  bench.Send(1, 100'000, 1);
  bench.Send(1, 8000, 3);
  EXPECT_EQ(bench.window.barDetails[2], "video.mkv\n%1 · 124.000 / 10.000.000 bayt\n5.760 bayt/sn · 28 dk 35 sn kaldı");
}

TEST(TransferStatus, SeveralFilesAreToldByTheRateAndTimeLeftEachWayThatTheEndMeasured) {
  StatusBench bench;
  bench.line.mode = "Hızlı mod";
  bench.line.send = 5600;
  bench.line.receive = 6000;  // more than the line carries: as much as it carries
  bench.Start(1, "bir.bin", 56'000);
  bench.Start(3, "iki.bin", 56'000);
  bench.Start(5, "uc.bin", 576'000);
  bench.Send(0, 2800, 5);
  EXPECT_EQ(bench.window.status, "Hızlı mod · giden 5.600 bayt/sn, 18 sn kaldı · gelen 5.760 bayt/sn, 1 dk 40 sn kaldı");
  EXPECT_EQ(bench.window.barDetails[5], "uc.bin\n%0 · 0 / 576.000 bayt\n5.760 bayt/sn · 1 dk 40 sn kaldı");
}

// File data that shrink on the line: the line carries as many times more of the files, and no more,
// and the status bar says by how much, for the one file and for each way.
TEST(TransferStatus, TheStatusBarSaysHowMuchTheDataShrink) {
  StatusBench bench;
  bench.line.mode = "Hızlı mod";
  bench.line.send = 25'000;  // more than 3.47 times what the line carries: that much
  bench.line.sendShrink = 3.47;
  bench.line.receive = 30'000;  // more than a line that shrinks nothing carries
  bench.Start(1, "rapor.txt", 200'000);
  bench.Send(0, 20'000, 5);
  EXPECT_EQ(bench.window.status,
            "Hızlı mod · giden rapor.txt · %50 · 100.000 / 200.000 bayt · 19.987 bayt/sn · 6 sn kaldı · sıkıştırma ×3,5");
  bench.Start(4, "günlük.log", 57'600);
  bench.status.Refresh();
  EXPECT_EQ(bench.window.status,
            "Hızlı mod · giden 19.987 bayt/sn, 6 sn kaldı, sıkıştırma ×3,5 · gelen 5.760 bayt/sn, 10 sn kaldı");
}

// The fast mode's counts of two uploads run ahead of the line, two to one: each file shows that share
// of what the line carried, and the two add up to it.
TEST(TransferStatus, EachFileTakesItsShareOfTheRateItsWayCarried) {
  StatusBench bench;
  bench.line.send = 5700;
  bench.Start(1, "iri.bin", 1'000'000);
  bench.Start(2, "ufak.bin", 1'000'000);
  for (int second = 0; second < 6; ++second) {
    bench.state.uploads[0].sent.length += 8000;
    bench.state.uploads[1].sent.length += 4000;
    bench.timers.FireDue(bench.timers.Now() + 1s);
    bench.status.Follow();
  }
  EXPECT_EQ(bench.window.barDetails[1], "iri.bin\n%4 · 48.000 / 1.000.000 bayt\n3.800 bayt/sn · 4 dk 11 sn kaldı");
  EXPECT_EQ(bench.window.barDetails[2], "ufak.bin\n%2 · 24.000 / 1.000.000 bayt\n1.900 bayt/sn · 8 dk 34 sn kaldı");
  EXPECT_EQ(bench.window.status, "Eski protokol · giden 5.700 bayt/sn, 5 dk 39 sn kaldı");
}

}  // namespace
