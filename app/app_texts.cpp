/*
 * Builds the Turkish texts for the terminal by joining strings; nothing here prints or keeps
 * state. The refusals come in two steps: ParseOptions stores a bare sentence in Options::refusal,
 * and main passes it through RefusalMessage, which adds the program's prefix, a pointer to the
 * help and the line ends. The warnings already carry their prefix and line end, so their callers
 * write them as they are.
 */
#include "app/app_texts.h"

#include <string>

#include "ports/serial_link.h"

// The rates come from the port constants, so the help follows when those change. The rest is typed
// by hand and has to be kept in step with other code: the options with kLongOptions, the settings
// path with SettingsFile, and the exit statuses with the constants in main.cpp. As an example of
// the last, SIGTERM is signal 15, so that run ends with 128 + 15 = 143.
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
         "                         modda karşı tarafın sustuğu yine anlaşılır ve\n"
         "                         beklenir)\n"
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

// The first piece is made a std::string so that + joins text even if the version macro is a plain
// literal.
std::string VersionText() {
  return std::string("seriaktar (SeriAktar) ") + SERIAKTAR_VERSION + "\n";
}

// The limits are passed in because they differ by option: --cable-baud may go down to 0, the port
// rates may not. With "--baud", "abc", 300 and 9600 it gives: --baud için geçersiz hız: 'abc' (300
// ile 9600 arasında bir tam sayı olmalı). The quotes keep an empty value visible.
std::string InvalidRateRefusal(const std::string& option, const std::string& text, int lowest, int highest) {
  return option + " için geçersiz hız: '" + text + "' (" + std::to_string(lowest) + " ile " + std::to_string(highest) +
         " arasında bir tam sayı olmalı)";
}

std::string NeedsValueRefusal(const std::string& option) { return "'" + option + "' seçeneği bir değer ister"; }

std::string UnknownOptionRefusal(const std::string& option) { return "tanınmayan seçenek: '" + option + "'"; }

std::string ExtraArgumentRefusal(const std::string& argument) { return "fazla argüman: '" + argument + "'"; }

// `refusal` must come without prefix or line end, since both are added here.
std::string RefusalMessage(const std::string& refusal, const std::string& program) {
  return "seriaktar: " + refusal + "\nAyrıntılar için: " + program + " --help\n";
}

// The wording blames the file's format, so it fits only QSettings::FormatError.
std::string SettingsUnreadableWarning(const std::string& file) {
  return "seriaktar: ayarlar okunamadı: " + file + ": dosyanın biçimi bozuk; varsayılanlarla sürüyor\n";
}

// Meant for QSettings::AccessError after a write, the one case in which Save uses it.
std::string SettingsUnsavedWarning(const std::string& file) {
  return "seriaktar: ayarlar kaydedilemedi: " + file + ": dosya ya da klasörü yazılamıyor\n";
}

// `folder` comes without a trailing slash, as the file name is added with its own.
std::string QtTranslationMissingWarning(const std::string& folder) {
  return "seriaktar: Qt'nin Türkçe çevirisi yüklenemedi: " + folder +
         "/qtbase_tr.qm (qt6-translations-l10n paketi kurulu mu?)\n";
}
