#include "transfer/download_names.h"

#include <gtest/gtest.h>

namespace {

TEST(DownloadNames, NumberedVariantKeepsTheExtension) {
  struct Case {
    const char* name;
    const char* numbered;
  };
  for (const Case& c :
       {Case{"rapor.txt", "rapor (2).txt"}, Case{"rapor", "rapor (2)"}, Case{".profil", ".profil (2)"},
        Case{"arsiv.tar.gz", "arsiv.tar (2).gz"}, Case{"son.", "son (2)."}}) {
    EXPECT_EQ(NumberedName(c.name, 2), c.numbered);
  }
}

}  // namespace
