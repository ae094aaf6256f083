/*
 * Builds the Turkish sentences of the file transfer out of a slot, a name and its counts, and
 * returns them as strings: nothing here logs, sends or keeps state. A log line is put together
 * from a bracketed tag, the path or name, and the rest of the sentence. The reason functions leave
 * out the tag and the closing full stop, so one wording serves both inside a log line and as what
 * the sender is told. Helpers shared by both directions take the inflected Turkish word as an
 * argument, since sending and receiving need different ones.
 */
#include "transfer/transfer_texts.h"

#include "transfer/download_names.h"

namespace {

// Opens with a full stop because it follows a reason, which has none of its own.
constexpr char kDiscarded[] = ". Gelen veriler kaydedilmeyecek.";

// The tag of a line that belongs to no slot, such as a queued file or a folder. The space at the
// end is the one WithoutTags takes off again.
std::string Tag(std::string_view event) { return "[DEBUG][" + std::string(event) + "] "; }

// Slot 0 with "DOSYA KABUL" gives "[DEBUG][SLOT1][DOSYA KABUL] ".
std::string SlotTag(int slot, std::string_view event) {
  return "[DEBUG][SLOT" + std::to_string(slot + 1) + "][" + std::string(event) + "] ";
}

// Marks where a name begins and ends inside a sentence, even when it holds spaces or is empty.
std::string Braced(std::string_view text) { return "{" + std::string(text) + "}"; }

}  // namespace

// Drops one bracketed tag a round, then the space after the last. "[DEBUG][SLOT1][DOSYA KABUL]
// [a].txt ..." loses three tags; the space then stops the loop, so the brackets of the name stay.
// A '[' that is not closed stops it too. The result is a view into the caller's text and must not
// outlive it.
std::string_view WithoutTags(std::string_view line) {
  while (line.starts_with('[') && line.find(']') != std::string_view::npos) line.remove_prefix(line.find(']') + 1);
  // One space only: a second one would belong to the path.
  if (line.starts_with(' ')) line.remove_prefix(1);
  return line;
}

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

// The sentence gives the opening size first, then what went out, the reverse of the arguments:
// sent 40 and size 100 read "açıldığında 100 bayttı, yalnızca 40 bayt yollandı".
std::string UploadShrankLine(int slot, std::string_view path, std::int64_t sent, std::int64_t size) {
  return SlotTag(slot, "DOSYA YOLLAMA HATASI") + std::string(path) + " isimli dosya yollanırken kısaldı: " +
         "açıldığında " + std::to_string(size) + " bayttı, yalnızca " + std::to_string(sent) +
         " bayt yollandı.";
}

// Tagged as a success, since the announced bytes all went out; the sentence only adds that later
// ones did not.
std::string UploadGrewLine(int slot, std::string_view path, std::int64_t size) {
  return SlotTag(slot, "DOSYA YOLLAMA TAMAM") + std::string(path) +
         " isimli dosya açıldığındaki boyutuyla (" + std::to_string(size) +
         " bayt) yollandı; yollanırken eklenen baytlar yollanmadı.";
}

// The sentence is built in three steps: the failure, the reason in brackets if there is one, and
// an ending that depends on `stopped`. The reason stands inside the sentence, so it should bring
// no full stop.
std::string UploadNotStoredLine(int slot, std::string_view path, std::string_view reason, bool stopped) {
  std::string line =
      SlotTag(slot, "DOSYA YOLLAMA HATASI") + std::string(path) + " isimli dosya karşı tarafta kaydedilemedi";
  if (!reason.empty()) line += " (" + std::string(reason) + ")";
  return line + (stopped ? "; dosyanın yollanması durduruldu." : ".");
}

std::string UploadNotWholeLine(int slot, std::string_view path) {
  return SlotTag(slot, "DOSYA YOLLAMA HATASI") + std::string(path) +
         " isimli dosya yollandı, ancak karşı taraf dosyayı eksiksiz alamadı; gelen verilerle kaydetti.";
}

// `waiting` is printed as given, so the file must be in the queue before its length is taken.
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

std::string UploadNotOpenedLine(std::string_view path, std::string_view reason) {
  return Tag("DOSYA YOLLAMA HATASI") + "Dosya okunmak üzere açılamadı " + Braced(path) + ": " + std::string(reason) +
         ". Dosya yollanmadı.";
}

std::string DownloadAcceptedLine(int slot, std::string_view name) {
  return SlotTag(slot, "DOSYA KABUL") + std::string(name) + " isimli dosyanın alımı başladı.";
}

std::string DownloadNotCreatedLine(int slot, std::string_view name, std::string_view reason) {
  return SlotTag(slot, "DOSYA KABUL HATASI") + DownloadNotCreatedReason(name, reason) + kDiscarded;
}

// Names every rule a name can break rather than the one it broke. The length limit is printed from
// kLongestName, so the text follows that constant; the other rules are written out and must be
// kept in step with the name check by hand.
std::string DownloadNameRefusedReason(std::string_view name) {
  return "Geçersiz dosya adı " + Braced(name) + ": boş, \".\" ile başlıyor, kontrol karakteri içeriyor ya da " +
         std::to_string(kLongestName) + " bayttan uzun";
}

// Shared with DownloadNotCreatedLine, so the log here and the word to the sender agree. It carries
// no slot number and no full stop.
std::string DownloadNotCreatedReason(std::string_view name, std::string_view reason) {
  return "Dosya çalışma klasöründe oluşturulamadı " + Braced(name) + ": " + std::string(reason);
}

std::string DownloadWriteFailedReason(std::string_view name, std::string_view reason) {
  return "Dosyaya yazılamadı " + Braced(name) + ": " + std::string(reason);
}

std::string DownloadNameRefusedLine(int slot, std::string_view name) {
  return SlotTag(slot, "DOSYA KABUL HATASI") + DownloadNameRefusedReason(name) + kDiscarded;
}

std::string DownloadWriteFailedLine(int slot, std::string_view name, std::string_view reason) {
  return SlotTag(slot, "DOSYA YAZMA HATASI") + DownloadWriteFailedReason(name, reason) + kDiscarded;
}

std::string DownloadSavedLine(int slot, std::string_view name) {
  return SlotTag(slot, "DOSYA ALIMI TAMAM") + std::string(name) + " isimli dosya başarıyla kaydedildi.";
}

// For files that came out longer only: the counts are unsigned, so a `received` below `announced`
// would wrap to a huge surplus. Announced 100 and received 130 give "30 bayt fazla".
std::string DownloadLongerLine(int slot, std::string_view name, std::uint64_t announced, std::uint64_t received) {
  return SlotTag(slot, "DOSYA ALIMI TAMAM") + std::string(name) + " isimli dosya kaydedildi: bildirilen " +
         std::to_string(announced) + " bayt yerine " + std::to_string(received) + " bayt geldi (" +
         std::to_string(received - announced) + " bayt fazla).";
}

// Collects what differs, then sets it after "ancak". The caller must have found at least one
// difference, or nothing would follow that word. Announced 100, received 90 and 2 damaged packets
// give "100 bayt bildirilmişti, 90 bayt geldi (10 bayt eksik); 2 veri paketi bozuk geldi".
std::string DownloadDamagedLine(int slot, std::string_view name, const ReceivedCount& count) {
  std::string differences;
  // The flag decides, not a comparison of the two counts here: what counts as a difference is the
  // caller's judgement.
  if (count.sizeDiffers) {
    const bool shortOf = count.received < count.announced;
    // The smaller count is taken from the larger, because an unsigned difference cannot go below
    // zero.
    const std::uint64_t difference = shortOf ? count.announced - count.received : count.received - count.announced;
    differences = std::to_string(count.announced) + " bayt bildirilmişti, " + std::to_string(count.received) +
                  " bayt geldi (" + std::to_string(difference) + (shortOf ? " bayt eksik)" : " bayt fazla)");
  }
  if (count.damagedPackets > 0) {
    // The separator is needed only when the byte count was reported too.
    if (!differences.empty()) differences += "; ";
    differences += std::to_string(count.damagedPackets) + " veri paketi bozuk geldi";
  }
  return SlotTag(slot, "DOSYA ALIMI HATALI") + std::string(name) + " isimli dosya gelen verilerle kaydedildi, ancak " +
         differences + ".";
}

// Meant for a close where at least one check failed. A matching count is tested first and by
// itself blames the CRC-32, so a call with both flags true would report a CRC-32 error.
std::string DownloadCheckFailedLine(int slot, std::string_view name, const CloseMismatch& mismatch) {
  std::string what = mismatch.countMatches ? "CRC-32 tutmadı"
                     : mismatch.crcMatches ? "bayt sayısı tutmadı"
                                           : "bayt sayısı ve CRC-32 tutmadı";
  // The two counts are added only when they differ; with just the CRC-32 wrong they would be the
  // same number twice.
  if (!mismatch.countMatches) {
    what += ": karşı taraf " + std::to_string(mismatch.sentCount) + " bayt yolladığını bildirdi, " +
            std::to_string(mismatch.receivedCount) + " bayt geldi";
  }
  return SlotTag(slot, "DOSYA ALIMI HATALI") + std::string(name) +
         " isimli dosya gelen verilerle kaydedildi, ancak içeriği gönderilen dosyayla uyuşmuyor (" + what + ").";
}

std::string DownloadNotClosedLine(int slot, std::string_view name) {
  return SlotTag(slot, "DOSYA ALIMI HATALI") + std::string(name) +
         " isimli dosya gelen verilerle kaydedildi, ancak karşı taraf dosyayı kapatmadan aynı slotta yeni bir "
         "dosya duyurdu.";
}

// A given reason ends the line as it is, without a full stop added; only the line without a reason
// gets one here.
std::string DownloadNotSavedLine(int slot, std::string_view name, std::string_view reason) {
  std::string line = SlotTag(slot, "DOSYA ALIMI HATASI") + std::string(name) + " isimli dosya kaydedilemedi";
  return reason.empty() ? line + "." : line + ": " + std::string(reason);
}

namespace {

// Turkish puts the whole before the part, so the size comes first: done 40 of size 100 gives "100
// baytın 40 baytı yollanmıştı.". The closing full stop lets the link-lost lines add another
// sentence.
std::string PeerGoneReason(std::int64_t done, std::uint64_t size, std::string_view participle) {
  return ": karşı tarafla bağlantı koptu, " + std::to_string(size) + " baytın " + std::to_string(done) + " baytı " +
         std::string(participle) + ".";
}

}  // namespace

// The size is cast because the helper is shared with downloads, whose size is unsigned. It must
// not be negative, or it would print as a huge number.
std::string UploadPeerGoneLine(int slot, std::string_view path, std::int64_t done, std::int64_t size) {
  return SlotTag(slot, "DOSYA YOLLAMA YARIDA KALDI") + std::string(path) + " isimli dosyanın yollanması yarıda kaldı" +
         PeerGoneReason(done, static_cast<std::uint64_t>(size), "yollanmıştı");
}

// The size stays unsigned, as the peer's 64-bit announcement may be larger than a signed number
// holds.
std::string DownloadPeerGoneLine(int slot, std::string_view name, std::int64_t done, std::uint64_t size) {
  return SlotTag(slot, "DOSYA ALIMI YARIDA KALDI") + std::string(name) + " isimli dosyanın alımı yarıda kaldı" +
         PeerGoneReason(done, size, "alınmıştı");
}

namespace {

// Continues right after the name, hence the leading space. `what` is the object of "iptal etti",
// such as "yollanmasını" or "alımını".
std::string CancelledBy(Canceller by, std::string_view what) {
  return " isimli dosyanın " + std::string(what) + (by == Canceller::Own ? " siz iptal ettiniz" : " karşı taraf iptal etti");
}

// Same wording as PeerGoneReason but without the full stop, since a cancelled download goes on to
// say what became of its part.
std::string DoneOf(std::int64_t done, std::uint64_t size, std::string_view participle) {
  return ": " + std::to_string(size) + " baytın " + std::to_string(done) + " baytı " + std::string(participle);
}


// `version` and `start` fill the same place in the two sentences, each in the grammatical case its
// sentence needs. Every value other than Restart::Changed reads as a CRC-32 mismatch, so a new
// kind of restart needs its own branch here.
std::string RestartReason(Restart why, std::string_view version, std::string_view start) {
  return why == Restart::Changed ? std::string(version) + " başka bir sürümüne ait (boyutu ya da tarihi farklı)"
                                 : std::string(start) + " uyuşmadı (CRC-32 tutmadı)";
}

}  // namespace

std::string UploadCancelledLine(int slot, std::string_view path, Canceller by, std::int64_t done, std::int64_t size) {
  return SlotTag(slot, "DOSYA YOLLAMA İPTAL") + std::string(path) + CancelledBy(by, "yollanmasını") +
         DoneOf(done, static_cast<std::uint64_t>(size), "yollanmıştı") + ".";
}

// `part` follows a semicolon and gets its full stop here, which is why the DownloadPart texts
// start in lower case and have no ending.
std::string DownloadCancelledLine(int slot, std::string_view name, Canceller by, std::int64_t done, std::uint64_t size,
                                  std::string_view part) {
  return SlotTag(slot, "DOSYA ALIMI İPTAL") + std::string(name) + CancelledBy(by, "alımını") +
         DoneOf(done, size, "alınmıştı") + "; " + std::string(part) + ".";
}

std::string DownloadPartKept() { return "alınan kısım saklandı"; }

std::string DownloadPartRemoved() { return "alınan kısım silindi"; }

std::string DownloadPartNone() { return "dosya oluşturulamamıştı, saklanacak bir şey yok"; }

// Stands as the `part` of a cancelled line, so the reason should not end in a full stop either.
std::string DownloadPartNotKept(std::string_view reason) {
  return "alınan kısım diske tam yazılamadı: " + std::string(reason);
}

std::string DownloadPartNotRemoved(std::string_view reason) {
  return "alınan kısım silinemedi: " + std::string(reason);
}

// Starts with a capital and has no tag or slot, because it is read at the other end, by itself or
// inside that side's own line.
std::string DownloadCancelledReason(std::string_view name) {
  return "Dosyanın alımı alıcı tarafından iptal edildi " + Braced(name);
}

std::string UploadCancelTooLateLine(int slot, std::string_view path) {
  return SlotTag(slot, "DOSYA YOLLAMA") + std::string(path) +
         " isimli dosyanın tamamı yollandı, karşı tarafın yanıtı bekleniyor: aktarım artık iptal edilemez.";
}

// `offset` must not exceed `size`, as the rest is an unsigned difference: offset 30 of size 100
// leaves 70 to send.
std::string UploadResumedLine(int slot, std::string_view path, std::uint64_t offset, std::uint64_t size) {
  return SlotTag(slot, "DOSYA YOLLAMA") + std::string(path) + " isimli dosyanın yollanması kaldığı yerden sürüyor: " +
         "karşı tarafta ilk " + std::to_string(offset) + " baytı var ve uyuşuyor, kalan " +
         std::to_string(size - offset) + " bayt yollanacak.";
}

// The words passed on end in the genitive and the instrumental: "dosyanın başka bir sürümüne ait"
// for a changed file, "dosyanın başıyla uyuşmadı" for a failed check.
std::string UploadRestartedLine(int slot, std::string_view path, Restart why) {
  return SlotTag(slot, "DOSYA YOLLAMA") + std::string(path) + " isimli dosyanın karşı tarafta saklanan yarım kısmı " +
         RestartReason(why, "dosyanın", "dosyanın başıyla") + "; dosya baştan yollanıyor.";
}

// Adds a sentence to the finished peer-gone line, so it carries that line's tag and counts and
// starts with a space.
std::string UploadLinkLostLine(int slot, std::string_view path, std::int64_t done, std::int64_t size) {
  return UploadPeerGoneLine(slot, path, done, size) + " Karşı taraf dönünce yeniden yollanacak.";
}

// Needs `offset` no larger than `size`, like UploadResumedLine.
std::string DownloadResumedLine(int slot, std::string_view name, std::uint64_t offset, std::uint64_t size) {
  return SlotTag(slot, "DOSYA KABUL") + std::string(name) + " isimli dosyanın alımı kaldığı yerden sürüyor: ilk " +
         std::to_string(offset) + " baytı saklanmıştı, kalan " + std::to_string(size - offset) + " bayt alınacak.";
}

// Says "gönderilen dosyanın" where the upload line says "dosyanın": on this side the kept part is
// set against the file being sent.
std::string DownloadRestartedLine(int slot, std::string_view name, Restart why) {
  return SlotTag(slot, "DOSYA KABUL") + std::string(name) + " isimli dosyanın saklanan yarım kısmı " +
         RestartReason(why, "gönderilen dosyanın", "gönderilen dosyanın başıyla") + "; dosya baştan alınıyor.";
}

std::string DownloadNameTakenLine(int slot, std::string_view wanted, std::string_view chosen) {
  return SlotTag(slot, "DOSYA ALIMI TAMAM") + std::string(wanted) + " adında bir dosya zaten vardı; ona dokunulmadı, " +
         "gelen dosya " + std::string(chosen) + " adını aldı.";
}

// A sentence to append to a line that already ends in a full stop, hence the leading space and no
// tag.
std::string KeptPartialSentence(std::string_view partial) {
  return " Gelen kısım " + Braced(partial) + " yarım dosyası olarak saklandı; dosya yeniden yollanırsa kaldığı yerden sürer.";
}

std::string DownloadLinkLostLine(int slot, std::string_view name, std::int64_t done, std::uint64_t size) {
  return DownloadPeerGoneLine(slot, name, done, size) + " Yarım dosya saklandı; dosya yeniden yollanırsa kaldığı yerden sürer.";
}

// The full stop after the number makes it an ordinal in Turkish: offset 40 reads "40. bayttan".
std::string DownloadBadStartReason(std::string_view name, std::uint64_t offset) {
  return "Karşı taraf " + Braced(name) + " dosyasını önerilmeyen bir yerden (" + std::to_string(offset) +
         ". bayttan) sürdürmek istedi";
}

std::string DownloadBadStartLine(int slot, std::string_view name, std::uint64_t offset) {
  return SlotTag(slot, "DOSYA KABUL HATASI") + DownloadBadStartReason(name, offset) + kDiscarded;
}

// The age of one week is fixed in the text, so it has to change together with the cut-off the
// removal is given. An empty list still makes a line, with 0 and no names, so the caller decides
// whether there is anything to log.
std::string StalePartialsRemovedLine(const std::vector<std::string>& partials) {
  std::string names;
  // The separator goes before each name but the first, so none is left at the end.
  for (const std::string& partial : partials) names += (names.empty() ? "" : ", ") + partial;
  return Tag("YARIM DOSYA") + std::to_string(partials.size()) + " yarım dosya bir haftadan eski olduğu için silindi: " +
         names + ".";
}
