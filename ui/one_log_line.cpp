#include "ui/one_log_line.h"

#include <QList>
#include <algorithm>

namespace {

constexpr char32_t kControlPictures = 0x2400;  // U+2400 pictures U+0000, U+241F pictures U+001F
constexpr char32_t kDeletePicture = 0x2421;
constexpr char32_t kDelete = 0x7F;
constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;

bool ShownAsMark(char32_t character) {
  // The joiners only shape the letters around them (joined emoji, Persian words); they can neither
  // end a line nor turn one round.
  if (character == kZeroWidthNonJoiner || character == kZeroWidthJoiner) return false;
  switch (QChar::category(character)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
      return true;
    default:
      return false;
  }
}

char32_t Mark(char32_t character) {
  if (character < 0x20) return kControlPictures + character;
  if (character == kDelete) return kDeletePicture;
  return QChar::ReplacementCharacter;
}

}  // namespace

QString AsOneLogLine(const QString& text) {
  const QList<uint> characters = text.toUcs4();
  if (std::ranges::none_of(characters, ShownAsMark)) return text;
  QString shown;
  shown.reserve(text.size());
  for (const char32_t character : characters) {
    shown += QStringView(QChar::fromUcs4(ShownAsMark(character) ? Mark(character) : character));
  }
  return shown;
}
