// Where the help pages are found: beside the program in a build folder, in
// <prefix>/share/vellora/help for a program installed in <prefix>/bin.
#include "app/help_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class HelpPages : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(std::getenv("VELLORA_TEST_HOME")) / "help lookup";
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    program = (root / "bin" / "vellora").string();
  }
  void TearDown() override { fs::remove_all(root); }

  std::string Page(const std::string& below) {
    fs::path page = root / below;
    fs::create_directories(page.parent_path());
    std::ofstream(page) << "<html></html>\n";
    return page.string();
  }

  fs::path root;
  std::string program;
};

TEST_F(HelpPages, BesideTheProgramFirstThenTheInstallation) {
  const std::string beside = (root / "bin/help/index.html").string();
  const std::string installed = (root / "share/vellora/help/index.html").string();
  // Neither: the place beside the program, for the report that names it.
  EXPECT_EQ(HelpStartPage(program), beside);
  Page("share/vellora/help/index.html");
  EXPECT_EQ(HelpStartPage(program), installed);
  Page("bin/help/index.html");
  EXPECT_EQ(HelpStartPage(program), beside);
}

TEST_F(HelpPages, AFolderWithoutTheStartPageDoesNotCount) {
  fs::create_directories(root / "bin/help/index.html");  // a folder of that name
  Page("bin/help/using.html");
  const std::string installed = Page("share/vellora/help/index.html");
  EXPECT_EQ(HelpStartPage(program), installed);
}

TEST_F(HelpPages, AProgramInTheRootFolderOrWithoutAFolder) {
  EXPECT_EQ(HelpStartPage("/vellora"), "/help/index.html");
  EXPECT_EQ(HelpStartPage("vellora"), "/help/index.html");
}

}  // namespace
