#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "settings/settings.h"
#include "settings/more_formats.h"
#include "engine/picture_file.h"
#include "engine/picture_list.h"
#include "platform/crt/crt.h"
#include "tests/engine_picture_list/picture_folder.h"

namespace {

constexpr std::int32_t kByName = 0;
constexpr std::int32_t kRandom = 1;

class PictureListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStoredPictureIndex(nullptr);
    settings_.order = kByName;
    ASSERT_TRUE(StoreMoreFormats(false));
  }
  void TearDown() override {
    SetStoredPictureIndex(nullptr);
    ASSERT_EQ(::chdir("/"), 0);  // the walk enters the scanned folder, which is removed now
  }

  void StorePictureIndex(DWORD index) { SetStoredPictureIndex(&index); }

  CSettings settings_;
  PictureFolder folder_;
};

std::string CurrentDirectory() {
  char path[4096];
  return ::getcwd(path, sizeof path) ? path : "";
}

TEST_F(PictureListTest, ListsThePicturesOfAFolderBeforeThoseOfItsSubfolders) {
  folder_.AddFile("b.jpg");
  folder_.AddFile("A.GIF");
  folder_.AddFile("c.txt");
  folder_.AddFile("sub/d.Png");
  const std::vector<std::string> expected = {folder_.Path("A.GIF"), folder_.Path("b.jpg"), folder_.Path("sub/d.Png")};

  CPictureList list(settings_);
  ASSERT_TRUE(list.ScanFolder(folder_.Root().c_str()));
  EXPECT_EQ(list.Pictures(), expected);
  EXPECT_EQ(list.CurrentIndex(), 0);
  EXPECT_EQ(list.ScannedFolder(), folder_.Root());
}

TEST_F(PictureListTest, ResolvesARelativeFolderButKeepsItAsPassed) {
  folder_.AddFile("sub/d.png");
  ASSERT_EQ(::chdir(folder_.Root().c_str()), 0);

  CPictureList list(settings_);
  ASSERT_TRUE(list.ScanFolder("./sub/../sub"));
  EXPECT_EQ(list.Pictures(), std::vector<std::string>{folder_.Path("sub/d.png")});
  EXPECT_EQ(list.ScannedFolder(), "./sub/../sub");
  EXPECT_EQ(CurrentDirectory() + "/", folder_.Path("sub/"));  // the walk enters the folder
}

TEST_F(PictureListTest, RandomOrderFollowsTheGeneratorAndRepeatsAtEveryRebuild) {
  for (int i = 0; i < 40; ++i) folder_.AddFile("p" + std::to_string(i) + ".jpg");
  // By name: p0, p1, p10 .. p19, p2, p20 ...
  std::vector<std::string> listed;
  for (int i = 0; i < 40; ++i) listed.push_back("p" + std::to_string(i) + ".jpg");
  std::sort(listed.begin(), listed.end());
  // The same selection worked out here: draws of the runtime generator seeded with 26983,
  // each taking the k-th remaining path, k = r * 32769 * m / 2^30.
  std::vector<std::string> left;
  for (const std::string& name : listed) left.push_back(folder_.Path(name));
  std::vector<std::string> expected;
  crt::srand(26983);
  while (!left.empty()) {
    const std::uint64_t r = static_cast<std::uint64_t>(crt::rand());
    const std::size_t k = static_cast<std::size_t>((r * 32769u * left.size()) >> 30);
    expected.push_back(left[k]);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
  }

  settings_.order = kRandom;
  CPictureList list(settings_);
  ASSERT_TRUE(list.ScanFolder(folder_.Root().c_str()));
  EXPECT_EQ(list.Pictures(), expected);
  ASSERT_TRUE(list.ScanFolder(folder_.Root().c_str()));
  EXPECT_EQ(list.Pictures(), expected);
}

TEST_F(PictureListTest, RandomOrderLeavesTheCallersRandomSequenceAlone) {
  folder_.AddFile("a.jpg");
  folder_.AddFile("b.jpg");
  settings_.order = kRandom;
  CPictureList list(settings_);
  crt::srand(5);
  const int first = crt::rand();
  crt::srand(5);
  ASSERT_TRUE(list.ScanFolder(folder_.Root().c_str()));
  EXPECT_EQ(crt::rand(), first);
}

TEST_F(PictureListTest, SteppingWrapsAroundBothWays) {
  for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) folder_.AddFile(name);
  StorePictureIndex(2);
  CPictureList list(settings_);
  ASSERT_TRUE(list.ScanFolder(folder_.Root().c_str()));
  const std::vector<std::string> pictures = list.Pictures();
  ASSERT_EQ(list.CurrentIndex(), 2);

  EXPECT_EQ(list.NextPicture(), pictures[0]);
  EXPECT_EQ(list.CurrentIndex(), 0);
  EXPECT_EQ(list.PreviousPicture(), pictures[2]);
  EXPECT_EQ(list.CurrentIndex(), 2);
  list.AdvanceAfterFailedLoad();
  EXPECT_EQ(list.CurrentIndex(), 0);
  EXPECT_EQ(list.CurrentPicturePath(), pictures[0]);
}

TEST_F(PictureListTest, EmptyListStepsToNothing) {
  StorePictureIndex(4);
  CPictureList list(settings_);
  EXPECT_EQ(list.NextPicture(), std::nullopt);
  EXPECT_EQ(list.PreviousPicture(), std::nullopt);
  EXPECT_EQ(list.CurrentPicturePath(), std::nullopt);
  EXPECT_EQ(list.CurrentIndex(), 4);
}

TEST_F(PictureListTest, StoredIndexOutsideTheNewListIsReset) {
  for (int i = 0; i < 5; ++i) folder_.AddFile(std::to_string(i) + ".png");
  const struct {
    DWORD stored;
    std::int32_t after;
  } cases[] = {{7, 0}, {5, 0}, {3, 3}, {0xFFFFFFFFu, 0}};
  for (const auto& c : cases) {
    StorePictureIndex(c.stored);
    CPictureList list(settings_);
    ASSERT_TRUE(list.ScanFolder(folder_.Root().c_str()));
    EXPECT_EQ(list.CurrentIndex(), c.after) << "stored " << c.stored;
  }
}

TEST_F(PictureListTest, StoresTheCurrentIndexForTheNextStart) {
  for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) folder_.AddFile(name);
  {
    CPictureList list(settings_);
    ASSERT_TRUE(list.ScanFolder(folder_.Root().c_str()));
    list.NextPicture();
    EXPECT_TRUE(list.StorePictureIndex());
  }
  EXPECT_EQ(CPictureList(settings_).CurrentIndex(), 1);
}

TEST_F(PictureListTest, FolderWithoutPicturesKeepsThePreviousList) {
  folder_.AddFile("shown/a.jpg");
  folder_.AddFile("shown/b.jpg");
  folder_.AddFile("none/notes.txt");
  folder_.AddFolder("none/empty");
  StorePictureIndex(1);
  CPictureList list(settings_);
  ASSERT_TRUE(list.ScanFolder(folder_.Path("shown").c_str()));
  const std::vector<std::string> before = list.Pictures();

  EXPECT_FALSE(list.ScanFolder(folder_.Path("none").c_str()));
  EXPECT_EQ(list.Pictures(), before);
  EXPECT_EQ(list.ScannedFolder(), folder_.Path("shown"));
  EXPECT_EQ(list.CurrentIndex(), 1);
}

TEST_F(PictureListTest, UnusableFolderChangesNothing) {
  folder_.AddFile("a.jpg");
  StorePictureIndex(9);
  CPictureList list(settings_);
  ASSERT_EQ(::chdir(folder_.Root().c_str()), 0);
  const std::string directory = CurrentDirectory();
  for (const char* unusable : {"", ".", "/", "a", "/no/such/folder", "a.jpg"}) {
    EXPECT_FALSE(list.ScanFolder(unusable)) << '"' << unusable << '"';
    EXPECT_EQ(list.CurrentIndex(), 9) << '"' << unusable << '"';
    EXPECT_EQ(CurrentDirectory(), directory) << '"' << unusable << '"';
  }
  EXPECT_EQ(list.PictureCount(), 0u);
}

// Each folder lists by name with letter case ignored, whatever order the disk keeps: names
// equal but for case keep the order of their bytes, '_' comes after the letters, and a
// character beyond ASCII after them all.
TEST_F(PictureListTest, ByNameListsEachFolderByNameIgnoringCase) {
  for (const char* name : {"Kay.jpg", "altai.jpg", "IceCold.png", "flow.jpg", "_x.jpg", "Zeta.jpg", "b.JPG", "B.jpg",
                           "a9.gif", "a10.gif", "\xc3\x85ngstrom.jpg", "sub/Z.jpg", "sub/y.jpg", "Sub2/a.jpg"}) {
    folder_.AddFile(name);
  }
  std::vector<std::string> expected;
  for (const char* name : {"a10.gif", "a9.gif", "altai.jpg", "B.jpg", "b.JPG", "flow.jpg", "IceCold.png", "Kay.jpg",
                           "Zeta.jpg", "_x.jpg", "\xc3\x85ngstrom.jpg", "sub/y.jpg", "sub/Z.jpg", "Sub2/a.jpg"}) {
    expected.push_back(folder_.Path(name));
  }
  CPictureList list(settings_);
  ASSERT_TRUE(list.ScanFolder(folder_.Root().c_str()));
  EXPECT_EQ(list.Pictures(), expected);
}

// A picture reached by several names (links to it, hard links) is listed once, under the name
// met first; links back into the tree end their branch.
TEST_F(PictureListTest, EachFileAndFolderIsTakenOnceWhateverLeadsToIt) {
  PictureFolder outside;
  outside.AddFile("far.gif");
  outside.AddFile("real.bmp");
  folder_.AddFile("a/x.jpg");
  folder_.AddLink("a/loop", folder_.Root());      // back to the top: the branch ends
  folder_.AddLink("a/self", ".");                 // to itself
  folder_.AddLink("a/x again.jpg", "x.jpg");      // the same file as a/x.jpg, met before it
  folder_.AddLink("outside", outside.Root());     // a folder elsewhere: walked as usual
  folder_.AddLink("link.bmp", outside.Path("real.bmp"));  // met before outside/real.bmp
  folder_.AddLink("dangling.jpg", folder_.Path("missing.jpg"));
  folder_.AddLink("dangling2.jpg", folder_.Path("missing.jpg"));  // nothing to compare: both kept
  folder_.AddFile("hard.png");
  folder_.AddHardLink("hard copy.png", "hard.png");
  folder_.AddFile("notes.txt");
  folder_.AddHardLink("notes.tga", "notes.txt");  // a picture name for a file the list did not take

  CPictureList list(settings_);
  ASSERT_TRUE(list.ScanFolder(folder_.Root().c_str()));
  // ' ' sorts before '.': "hard copy.png" before "hard.png", "x again.jpg" before "x.jpg".
  const std::vector<std::string> expected = {folder_.Path("dangling.jpg"),  folder_.Path("dangling2.jpg"),
                                             folder_.Path("hard copy.png"), folder_.Path("link.bmp"),
                                             folder_.Path("notes.tga"),     folder_.Path("a/x again.jpg"),
                                             folder_.Path("outside/far.gif")};
  EXPECT_EQ(list.Pictures(), expected);
}

// Entries live in 260-byte buffers: a path of 259 bytes is listed, one of 260 is not.
TEST_F(PictureListTest, PathsThatDoNotFitTheEntryBufferAreLeftOut) {
  const std::size_t rootLength = folder_.Root().size();
  ASSERT_LT(rootLength, 200u);
  const std::string fits = "sub/" + std::string(259 - rootLength - 8, 'f') + ".jpg";
  const std::string tooLong = "sub/" + std::string(260 - rootLength - 8, 'g') + ".jpg";
  folder_.AddFile(fits);
  folder_.AddFile(tooLong);

  CPictureList list(settings_);
  ASSERT_TRUE(list.ScanFolder(folder_.Root().c_str()));
  EXPECT_EQ(list.Pictures(), std::vector<std::string>{folder_.Path(fits)});
  EXPECT_EQ(list.Pictures()[0].size(), 259u);
}

// Long paths by the thousand fill several of the list's storage blocks, which grow as the list
// does: every path comes back whole, in listing order, in both orders.
TEST_F(PictureListTest, ManyLongPathsComeBackWhole) {
  const std::size_t rootLength = folder_.Root().size();
  ASSERT_LT(rootLength, 200u);
  const std::string stem(250 - rootLength - 9, 'p');  // then five digits and ".jpg"
  for (int i = 0; i < 4000; ++i) folder_.AddFile(stem + std::to_string(10000 + i) + ".jpg");
  std::vector<std::string> expected;
  for (int i = 0; i < 4000; ++i) expected.push_back(folder_.Path(stem + std::to_string(10000 + i) + ".jpg"));
  ASSERT_EQ(expected.size(), 4000u);
  ASSERT_EQ(expected[0].size(), 250u);  // about a megabyte of paths

  CPictureList byName(settings_);
  ASSERT_TRUE(byName.ScanFolder(folder_.Root().c_str()));
  EXPECT_EQ(byName.Pictures(), expected);

  settings_.order = kRandom;
  CPictureList random(settings_);
  ASSERT_TRUE(random.ScanFolder(folder_.Root().c_str()));
  std::vector<std::string> shuffled = random.Pictures();
  EXPECT_NE(shuffled, expected);
  std::sort(shuffled.begin(), shuffled.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(shuffled, expected);
}

// The list may be replaced on one thread while another takes the current path: every path
// read belongs to one of the two lists, and nothing reads a freed entry.
TEST_F(PictureListTest, ReplacingTheListWhileAnotherThreadReadsIsSafe) {
  for (int i = 0; i < 50; ++i) folder_.AddFile("one/" + std::to_string(i) + ".jpg");
  for (int i = 0; i < 50; ++i) folder_.AddFile("two/" + std::to_string(i) + ".png");
  CPictureList list(settings_);
  ASSERT_TRUE(list.ScanFolder(folder_.Path("one").c_str()));

  std::atomic<bool> done{false};
  std::atomic<int> strangers{0};
  std::thread reader([&] {
    while (!done) {
      const std::optional<std::string> path = list.CurrentPicturePath();
      if (!path || !IsPictureFile(path->c_str()) || path->rfind(folder_.Root(), 0) != 0) ++strangers;
    }
  });
  for (int i = 0; i < 60; ++i) {
    list.ScanFolder(folder_.Path(i % 2 ? "one" : "two").c_str());
    list.NextPicture();
  }
  done = true;
  reader.join();
  EXPECT_EQ(strangers, 0);
}

}  // namespace

namespace {

// Asks the list to rescan until it does (the folder must first be quiet for a moment); false
// after 20 s.
bool RescanWhenSettled(CPictureList& list) {
  for (int i = 0; i < 400; ++i) {
    if (list.RescanIfFolderChanged()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

// Pictures added to the folder (or a subfolder) and removed from it come and go at the next
// rescan, in the usual order, and the picture that was current stays current.
TEST_F(PictureListTest, AChangedFolderIsScannedAgainKeepingTheCurrentPicture) {
  folder_.AddFile("b.jpg");
  folder_.AddFile("d.jpg");
  folder_.AddFile("sub/e.jpg");
  CPictureList list(settings_);
  ASSERT_TRUE(list.ScanFolder(folder_.Root().c_str()));
  EXPECT_FALSE(list.RescanIfFolderChanged());  // nothing changed
  list.NextPicture();  // d.jpg
  ASSERT_EQ(list.CurrentIndex(), 1);

  folder_.AddFile("a.jpg");
  folder_.AddFile("sub/c.jpg");
  std::filesystem::remove(folder_.Path("b.jpg"));
  ASSERT_TRUE(RescanWhenSettled(list));
  EXPECT_EQ(list.Pictures(), (std::vector<std::string>{folder_.Path("a.jpg"), folder_.Path("d.jpg"),
                                                       folder_.Path("sub/c.jpg"), folder_.Path("sub/e.jpg")}));
  EXPECT_EQ(list.CurrentPicturePath(), folder_.Path("d.jpg"));
  EXPECT_EQ(list.CurrentIndex(), 1);
}

// A folder without pictures is watched too: pictures copied in later are shown. A relative
// folder is scanned again where it was first found, though the scan entered it.
TEST_F(PictureListTest, PicturesAddedToAnEmptyFolderAreTakenUp) {
  folder_.AddFile("empty/notes.txt");
  ASSERT_EQ(::chdir(folder_.Root().c_str()), 0);
  CPictureList list(settings_);
  EXPECT_FALSE(list.ScanFolder("./empty"));
  folder_.AddFile("empty/new/first.png");
  ASSERT_TRUE(RescanWhenSettled(list));
  EXPECT_EQ(list.Pictures(), std::vector<std::string>{folder_.Path("empty/new/first.png")});
  EXPECT_EQ(list.ScannedFolder(), "./empty");
}

// "More Formats" off keeps the design's ten extensions and says what it passed over; on, the
// files of today's formats join in the same name order (and in the random order with the rest).
TEST_F(PictureListTest, MoreFormatsAddsTodaysPictureFilesInTheSameOrder) {
  for (const char* name : {"a.jpg", "b.JPEG", "c.webp", "d.Svg", "e.heic", "f.jp2", "g.tiff", "h.jxl", "i.avif",
                           "j.heif", "k.jfif", "l.jpe", "m.txt", "n.svgz", "sub/o.WEBP"}) {
    folder_.AddFile(name);
  }
  CPictureList designList(settings_);
  ASSERT_TRUE(designList.ScanFolder(folder_.Root().c_str()));
  EXPECT_EQ(designList.Pictures(), std::vector<std::string>{folder_.Path("a.jpg")});
  EXPECT_EQ(designList.NotShown(),
            "12 files not shown: .webp 2, .avif 1, .heic 1, .heif 1, .jfif 1, .jp2 1, .jpe 1, .jpeg 1, .jxl 1, .svg 1, "
            ".tiff 1; set \"More Formats\" to 1 to show them");

  ASSERT_TRUE(StoreMoreFormats(true));
  CPictureList moreList(settings_);
  ASSERT_TRUE(moreList.ScanFolder(folder_.Root().c_str()));
  std::vector<std::string> expected;
  for (const char* name : {"a.jpg", "b.JPEG", "c.webp", "d.Svg", "e.heic", "f.jp2", "g.tiff", "h.jxl", "i.avif",
                           "j.heif", "k.jfif", "l.jpe", "sub/o.WEBP"}) {
    expected.push_back(folder_.Path(name));
  }
  EXPECT_EQ(moreList.Pictures(), expected);
  EXPECT_EQ(moreList.NotShown(), "");
}
