#include "app/options.h"

#include <getopt.h>

#include <charconv>
#include <optional>

#include "ports/serial_link.h"

namespace {

enum OptionCode {
  kHelp = 'h',
  kPort = 256,
  kChoosePort,
  kBaud,
  kMaxBaud,
  kVirtualCable,
  kCableBaud,
  kIgnoreCts,
  kLegacy,
  kVersion
};

constexpr option kLongOptions[] = {
    {"port", required_argument, nullptr, kPort},
    {"choose-port", no_argument, nullptr, kChoosePort},
    {"baud", required_argument, nullptr, kBaud},
    {"max-baud", required_argument, nullptr, kMaxBaud},
    {"virtual-cable", required_argument, nullptr, kVirtualCable},
    {"cable-baud", required_argument, nullptr, kCableBaud},
    {"ignore-cts", no_argument, nullptr, kIgnoreCts},
    {"legacy", no_argument, nullptr, kLegacy},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

Options Refused(std::string why) {
  Options refused;
  refused.action = Options::Action::Refuse;
  refused.refusal = std::move(why);
  return refused;
}

// A rate from `lowest` to the highest a Linux port takes, the whole of `text`; else a refusal of
// `option` with it.
std::optional<Options> TakeBaud(const std::string& option, const std::string& text, int lowest, int& baud) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error == std::errc() && stop == end && value >= lowest && value <= kHighestPortBaud) {
    baud = value;
    return std::nullopt;
  }
  return Refused(option + " için geçersiz hız: '" + text + "' (" + std::to_string(lowest) + " ile " +
                 std::to_string(kHighestPortBaud) + " arasında bir tam sayı olmalı)");
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options options;
  bool cableBaudGiven = false;
  bool portSettingGiven = false;
  opterr = 0;
  optind = 0;  // glibc: start afresh, so the parser can run more than once
  for (;;) {
    int index = -1;
    const int code = getopt_long(argc, argv, ":h", kLongOptions, &index);
    if (code == -1) break;
    const std::string value = optarg != nullptr ? optarg : "";
    switch (code) {
      case kPort:
        options.port = value;
        portSettingGiven = true;
        break;
      case kChoosePort:
        options.choosePort = true;
        break;
      case kBaud:
        if (auto refused = TakeBaud("--baud", value, kLowestPortBaud, options.baud)) return *refused;
        portSettingGiven = true;
        break;
      case kMaxBaud:
        if (auto refused = TakeBaud("--max-baud", value, kLowestPortBaud, options.maxBaud)) return *refused;
        break;
      case kVirtualCable:
        options.cableName = value;
        break;
      case kCableBaud:
        if (auto refused = TakeBaud("--cable-baud", value, 0, options.cableBaud)) return *refused;
        cableBaudGiven = true;
        break;
      case kIgnoreCts:
        options.ignoreCts = true;
        break;
      case kLegacy:
        options.legacy = true;
        break;
      case kHelp:
        options.action = Options::Action::ShowHelp;
        return options;
      case kVersion:
        options.action = Options::Action::ShowVersion;
        return options;
      case ':':
        return Refused(std::string("'") + argv[optind - 1] + "' seçeneği bir değer ister");
      default:
        return Refused(std::string("tanınmayan seçenek: '") + argv[optind - 1] + "'");
    }
  }
  const bool afterDoubleDash = optind > 1 && std::string(argv[optind - 1]) == "--";
  if (optind < argc && !afterDoubleDash) return Refused(std::string("fazla argüman: '") + argv[optind] + "'");
  options.toolkitArguments.assign(argv + optind, argv + argc);
  if (!options.cableName.empty() && (portSettingGiven || options.ignoreCts || options.choosePort)) {
    return Refused("--virtual-cable, --port, --baud, --ignore-cts ve --choose-port ile birlikte kullanılamaz");
  }
  if (options.cableName.empty() && cableBaudGiven) return Refused("--cable-baud yalnızca --virtual-cable ile kullanılır");
  return options;
}

std::string HelpText(const std::string& program) {
  return "Kullanım: " + program + " [SEÇENEK]... [-- QT_SEÇENEKLERİ]\n"
         "Boş modem kablosuyla bağlı iki bilgisayar arasında sohbet ve dosya aktarımı.\n"
         "Seçeneksiz çalıştırıldığında seri port 1'i (/dev/ttyS0) kullanır. Port\n"
         "açılamazsa nedenini söyleyip başka bir port seçtirir.\n"
         "\n"
         "  --port=AYGIT           başka bir seri port kullan (ör. /dev/ttyUSB0,\n"
         "                         /dev/ttyACM0 ya da /dev/serial/by-id/ altındaki bir ad)\n"
         "  --choose-port          portu ve ayarlarını başlarken bir pencerede seç (menü\n"
         "                         girdisi böyle başlatır); son seçim hatırlanır\n"
         "  --baud=HIZ             seri portun hızı (varsayılan " + std::to_string(kDefaultPortBaud) + "; " +
         std::to_string(kLowestPortBaud) + " ile " + std::to_string(kHighestPortBaud) + "\n"
         "                         arası, 250000 gibi standart olmayan hızlar da); iki\n"
         "                         uca aynı hız verilmeli\n"
         "  --max-baud=HIZ         hızlı modda hat hızı en fazla bu hıza çıkarılabilir\n"
         "                         (varsayılan " + std::to_string(kDefaultPortBaud) + "); karşı taraf da izin verirse iki\n"
         "                         ucun en yüksek hızlarının küçüğü denenir, hat taşımazsa\n"
         "                         yarısı, başlangıç hızına kadar\n"
         "  --ignore-cts           CTS hattına bakma: modem hatları olmayan üç telli\n"
         "                         kablolar için; karşı taraf baştan var sayılır (hızlı\n"
         "                         modda karşı tarafın sustuğu yine anlaşılır)\n"
         "  --legacy               hızlı modu önerme ve kabul etme: eski protokolde kal\n"
         "  --virtual-cable=AD     seri port yerine sanal boş modem kablosu: aynı AD ile\n"
         "                         başlatılan iki program bu bilgisayarda birbirine bağlanır\n"
         "  --cable-baud=HIZ       sanal kablonun hızı (varsayılan " + std::to_string(kDefaultPortBaud) + ", 0 = sınırsız)\n"
         "  -h, --help             bu yardımı göster ve çık\n"
         "  --version              sürüm bilgisini göster ve çık\n"
         "\n"
         "\"--\" sonrasındaki argümanlar Qt'ye verilir (ör. -- -qwindowgeometry +0+0).\n"
         "Son seçim ve rumuz $XDG_CONFIG_HOME/seriaktar/seriaktar.conf dosyasında\n"
         "(varsayılan ~/.config/seriaktar/seriaktar.conf) saklanır.\n"
         "Çıkış durumu: 0 olağan bitiş (port seçilmeden vazgeçildiyse de), 1 port\n"
         "açılamadı ve başkası seçilmedi, 2 geçersiz komut satırı,\n"
         "128+N N numaralı sinyalle (SIGTERM, SIGINT, SIGHUP) düzenli bitiş.\n";
}

std::string VersionText() {
  return std::string("seriaktar (SeriAktar) ") + SERIAKTAR_VERSION + "\n";
}
