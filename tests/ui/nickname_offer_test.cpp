// The nickname remembered from the last run, offered in the nickname box.
#include <gtest/gtest.h>

#include "tests/ui/window_pair.h"

namespace {

TEST(NicknameOfferTest, EnterTakesTheOfferedNicknameTypingReplacesItAndTheKeeperIsToldWhichWasTaken) {
  struct Case {
    QString typed;
    QString taken;
  };
  // With nothing typed, Enter takes the offered name; typing "Can" must give "Can" alone, not
  // "AyşeCan".
  const Case cases[] = {{QString(), QStringLiteral("Ayşe")}, {QStringLiteral("Can"), QStringLiteral("Can")}};
  for (const Case& c : cases) {
    WindowPair pair;
    QStringList kept;
    pair.a.form.OfferNickname(QStringLiteral("Ayşe"));
    pair.a.form.SetNicknameKeeper([&kept](const QString& nickname) { kept << nickname; });
    pair.Load();
    EXPECT_EQ(pair.a.form.NickBoxText(), "Ayşe");

    pair.EnterNicknames(c.typed, QStringLiteral("Ö"));
    EXPECT_EQ(pair.b.form.LogText(), QStringLiteral("[DEBUG] Yeni kullanıcı giriş yaptı {%1}\r\n").arg(c.taken));
    // Comparing the whole list also checks that the keeper ran exactly once in each round, while
    // b's log above shows the name that crossed the cable.
    EXPECT_EQ(kept, QStringList{c.taken});
  }
}

}  // namespace
