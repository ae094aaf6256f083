// A legacy sender whose files grew while they were sent, to the built program on the line simulator,
// which delivers the characters one by one at the line's rate: every byte past the announced size is
// stored, the packets that straddle it included, and each packet gets one answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/faults/device_peer_line.h"
#include "tests/faults/file_sender.h"
#include "tests/faults/program_process.h"
#include "tests/faults/simulator_process.h"
#include "tests/support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

// The peer's line, where every answer must be one idle packet alone: a program in the legacy protocol
// with nothing of its own to send has no other answer, and two in one read would be two tokens.
class OneIdleAnswerEach final : public PeerLine {
 public:
  explicit OneIdleAnswerEach(DevicePeerLine& line) : line_(line) {}
  void Send(std::string_view packet) override {
    line_.Send(packet);
    last_ = packet;
  }
  std::string Answer() override {
    const std::string answer = line_.Answer();
    EXPECT_EQ(answer, "A") << "the answer to " << last_;
    return answer;
  }

 private:
  DevicePeerLine& line_;
  std::string last_;
};

TEST(GrownFileTest, BytesPastTheAnnouncedSizeArriveWholeOnAPacedLine) {
  SimulatorProcess simulator(LINE_SIMULATOR_PROGRAM, "--baud 57600");
  ASSERT_TRUE(simulator.AwaitReady()) << simulator.Errors();
  DevicePeerLine device(simulator.Link('b'));
  TemporaryFolder work("uzayan");
  ProgramProcess program(SERIAKTAR_PROGRAM, {"--port", simulator.Link('a').string(), "--legacy"},
                         work.path().string());
  // Its start token, if the line was up in time to carry it, answers nothing the peer sends.
  device.Drain(2000);

  OneIdleAnswerEach line(device);
  struct Grown {
    const char* name;
    std::uint64_t announced;  // 1 and 2 bytes left for the packet that straddles it
    std::uint64_t size;
  };
  const std::vector<Grown> files = {{"bir.log", 1000, 1500}, {"iki.log", 1001, 1500}};
  for (const Grown& file : files) SendGrownFile(line, file.name, file.announced, file.size);
  EXPECT_EQ(device.Drain(300), "") << "answered more than once";

  for (const Grown& file : files) {
    EXPECT_TRUE(HoldsSentBytes(work.path() / file.name, file.size)) << file.name;
  }
  std::vector<std::string> stored;
  for (const auto& entry : fs::directory_iterator(work.path())) stored.push_back(entry.path().filename());
  EXPECT_EQ(stored.size(), files.size());
  EXPECT_TRUE(program.Running());
}

}  // namespace
