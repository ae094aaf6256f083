#include "transfer/transfer_texts.h"

#include "exchange/packet.h"

namespace {

constexpr char kDiscarded[] = ". Gelen veriler kaydedilmeyecek.";

std::string Tag(std::string_view event) { return "[DEBUG][" + std::string(event) + "] "; }

std::string SlotTag(int slot, std::string_view event) {
  return "[DEBUG][SLOT" + std::to_string(slot) + "][" + std::string(event) + "] ";
}

std::string Braced(std::string_view text) { return "{" + std::string(text) + "}"; }

}  // namespace

std::string UploadStartedLine(int slot, std::string_view path) {
  return SlotTag(slot, "DOSYA YOLLAMA") + std::string(path) + " isimli dosyanın yollanması başladı.";
}

std::string UploadSentLine(int slot, std::string_view path) {
  return SlotTag(slot, "DOSYA YOLLAMA TAMAM") + std::string(path) + " isimli dosya başarıyla yollandı.";
}

std::string UploadCutShortLine(int slot, std::string_view path) {
  return SlotTag(slot, "DOSYA YOLLAMA HATASI") + std::string(path) +
         " isimli dosya okunurken hata oluştu; dosyanın tamamı yollanamadı.";
}

std::string UploadShrankLine(int slot, std::string_view path, std::int64_t sent, std::int64_t size) {
  return SlotTag(slot, "DOSYA YOLLAMA HATASI") + std::string(path) + " isimli dosya yollanırken kısaldı: " +
         "açıldığında " + std::to_string(size) + " bayttı, yalnızca " + std::to_string(sent) +
         " bayt yollandı.";
}

std::string UploadGrewLine(int slot, std::string_view path, std::int64_t size) {
  return SlotTag(slot, "DOSYA YOLLAMA TAMAM") + std::string(path) +
         " isimli dosya açıldığındaki boyutuyla (" + std::to_string(size) +
         " bayt) yollandı; yollanırken eklenen baytlar yollanmadı.";
}

std::string UploadQueuedLine(std::string_view path, std::size_t waiting) {
  return Tag("DOSYA YOLLAMA SIRASI") + std::string(path) + " isimli dosya sıraya alındı: üç upload slotu da dolu, " +
         "sırada " + std::to_string(waiting) + " dosya var. Bir slot boşalınca yollanacak.";
}

std::string UploadFolderQueuedLine(std::string_view folder, std::size_t count) {
  return Tag("KLASÖR YOLLAMA") + std::string(folder) + " klasöründeki " + std::to_string(count) +
         " dosya, klasördeki yerleriyle yollanmak üzere sıraya alındı.";
}

std::string UploadFolderEmptyLine(std::string_view folder) {
  return Tag("KLASÖR YOLLAMA HATASI") + std::string(folder) + " klasöründe yollanacak dosya yok.";
}

std::string UploadFolderRefusedLine(std::string_view folder) {
  return Tag("DOSYA YOLLAMA HATASI") + std::string(folder) +
         " bir klasör: eski protokol yalnızca tek tek dosya taşır, klasör yollanamaz. " +
         "Klasördeki dosyaları seçip yollayabilirsiniz.";
}

std::string UploadNotOpenedLine(std::string_view error) {
  return Tag("DOSYA YOLLAMA HATASI") + std::string(error) + ". Dosya yollanmadı.";
}

std::string DownloadAcceptedLine(int slot, std::string_view name) {
  return SlotTag(slot, "DOSYA KABUL") + std::string(name) + " isimli dosyanın alımı başladı.";
}

std::string DownloadNotCreatedLine(int slot, std::string_view error) {
  return SlotTag(slot, "DOSYA KABUL HATASI") + std::string(error) + kDiscarded;
}

std::string DownloadNameRefusedLine(int slot, std::string_view name) {
  return SlotTag(slot, "DOSYA KABUL HATASI") + "Geçersiz dosya adı " + Braced(name) +
         ": boş, \".\" ile başlıyor ya da kontrol karakteri içeriyor" + kDiscarded;
}

std::string DownloadWriteFailedLine(int slot, std::string_view name, std::string_view reason) {
  return SlotTag(slot, "DOSYA YAZMA HATASI") + "Dosyaya yazılamadı " + Braced(name) + ": " +
         std::string(reason) + kDiscarded;
}

std::string DownloadSavedLine(int slot, std::string_view name) {
  return SlotTag(slot, "DOSYA ALIMI TAMAM") + std::string(name) + " isimli dosya başarıyla kaydedildi.";
}

std::string DownloadDamagedLine(int slot, std::string_view name, std::int64_t announced, std::int64_t received,
                                int damaged) {
  std::string differences;
  if (!MatchesAnnouncedSize(received, announced)) {
    const std::int64_t difference = received - announced;
    differences = std::to_string(announced) + " bayt bildirilmişti, " + std::to_string(received) + " bayt geldi (" +
                  std::to_string(difference < 0 ? -difference : difference) +
                  (difference < 0 ? " bayt eksik)" : " bayt fazla)");
  }
  if (damaged > 0) {
    if (!differences.empty()) differences += "; ";
    differences += std::to_string(damaged) + " veri paketi bozuk geldi";
  }
  return SlotTag(slot, "DOSYA ALIMI HATALI") + std::string(name) + " isimli dosya gelen verilerle kaydedildi, ancak " +
         differences + ".";
}

std::string DownloadCheckFailedLine(int slot, std::string_view name) {
  return SlotTag(slot, "DOSYA ALIMI HATALI") + std::string(name) +
         " isimli dosya gelen verilerle kaydedildi, ancak içeriği gönderilen dosyayla uyuşmuyor (CRC-32 tutmadı).";
}

std::string DownloadNotSavedLine(int slot, std::string_view name, std::string_view reason) {
  std::string line = SlotTag(slot, "DOSYA ALIMI HATASI") + std::string(name) + " isimli dosya kaydedilemedi";
  return reason.empty() ? line + "." : line + ": " + std::string(reason);
}
