// Records the packets of a real session as fuzz seeds: two ends on the loopback cable exchange
// nicknames, a message each and a small file each way, with real files in temporary folders. Each
// end's received packets become one seed.
// Usage: record_fuzz_seeds SEED_FOLDER
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/posix_file_access.h"
#include "fuzz/packet_records.h"
#include "ports/form_handlers.h"
#include "tests/support/session_pair.h"
#include "tests/support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kTurns = 600;

void EnterNick(SessionEnd& end, const std::string& nick) {
  end.window.nickBox = nick;
  end.session.OnNickKeyDown(kKeyEnter);
}

void SendMessage(SessionEnd& end, const std::string& text) {
  end.session.OnMessageKeyDown('A');  // the first key in the empty box: the typing notice
  end.window.messageBox = text;
  end.session.OnMessageKeyDown(kKeyEnter);
}

void SendFile(SessionEnd& end, const fs::path& file) {
  end.window.fileAnswers.push_back(file.string());
  end.session.OnBrowseClicked();
}

// What one end wrote, with each run of idle packets cut to one: they only pass the token on.
std::vector<std::string> WithoutRepeatedIdles(std::vector<std::string> packets) {
  const auto bothIdle = [](const std::string& a, const std::string& b) { return a == "A" && b == "A"; };
  packets.erase(std::unique(packets.begin(), packets.end(), bothIdle), packets.end());
  return packets;
}

void WriteSeed(const fs::path& file, const std::vector<std::string>& written) {
  const std::vector<std::string> packets = WithoutRepeatedIdles(written);
  std::ofstream(file, std::ios::binary) << JoinRecords(packets);
  std::printf("%s: %zu packets\n", file.c_str(), packets.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path seeds = argv[1];
  const TemporaryFolder folder("seriaktar-seeds");
  const fs::path& root = folder.path();
  fs::create_directories(root / "a");
  fs::create_directories(root / "b");
  std::ofstream(root / "a" / "rapor.txt") << "Aylık rapor: 42 satır, hepsi tamam.\n";
  std::ofstream(root / "b" / "not.bin", std::ios::binary) << std::string("\x00\x01\xFE\xFF seri hat\r\n", 15);
  {
    PosixFileAccess filesA((root / "a").string()), filesB((root / "b").string());
    SessionPair pair(filesA, filesB);
    pair.Load();
    EnterNick(pair.a, "Ayşe");
    EnterNick(pair.b, "Çağrı");
    pair.Turns(40);
    SendMessage(pair.a, "Merhaba, dosyayı yolluyorum.");
    SendMessage(pair.b, "Tamam, ben de göndereyim.");
    SendFile(pair.a, root / "a" / "rapor.txt");
    SendFile(pair.b, root / "b" / "not.bin");
    pair.Turns(kTurns);
    fs::create_directories(seeds);
    WriteSeed(seeds / "session-a-receives", pair.b.link.written());
    WriteSeed(seeds / "session-b-receives", pair.a.link.written());
  }
  return 0;
}
