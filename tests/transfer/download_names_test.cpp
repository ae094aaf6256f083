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
        Case{"arsiv.tar.gz", "arsiv.tar (2).gz"}, Case{"son.", "son (2)."}, Case{"a.b/rapor", "a.b/rapor (2)"},
        Case{"tatil/deniz.jpg", "tatil/deniz (2).jpg"}, Case{"x.y/.z", "x.y/.z (2)"}}) {
    EXPECT_EQ(NumberedName(c.name, 2), c.numbered);
  }
}

// Where a fast-mode announcement is stored below the working folder, and whether it may be: a
// relative name keeps its folders, every component under the name rules; anything else gives its
// last component, as in the legacy protocol.
TEST(DownloadNames, AFastModeNameKeepsItsFoldersOnlyWhenEveryComponentIsStorable) {
  struct Case {
    const char* announced;
    const char* stored;
    bool storable;
  };
  for (const Case& c : {
           Case{"deniz.jpg", "deniz.jpg", true},
           Case{"tatil/2024/deniz.jpg", "tatil/2024/deniz.jpg", true},
           Case{"/home/ali/tatil/deniz.jpg", "deniz.jpg", true},
           Case{"C:\\Belgeler\\rapor.txt", "rapor.txt", true},
           Case{"tatil\\..\\x", "x", true},
           Case{"../disari", "../disari", false},
           Case{"tatil/../../disari", "tatil/../../disari", false},
           Case{"tatil/./x", "tatil/./x", false},
           Case{"tatil//x", "tatil//x", false},
           Case{"tatil/", "tatil/", false},
           Case{"tatil/.bashrc", "tatil/.bashrc", false},
           Case{".ssh/authorized_keys", ".ssh/authorized_keys", false},
           Case{"tatil/a\x01b", "tatil/a\x01b", false},
           Case{"/", "", false},
       }) {
    SCOPED_TRACE(c.announced);
    EXPECT_EQ(StoredPath(c.announced), c.stored);
    EXPECT_EQ(IsStorablePath(StoredPath(c.announced)), c.storable);
  }
}

}  // namespace
