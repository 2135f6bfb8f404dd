/*
 * Tests the help and contact menu items: what they hand to the desktop's opener program, and what
 * the user is told when that cannot work. A test first puts aide.html in some state (absent, a
 * file or a folder), then invokes a menu item and checks the message boxes, the status line and
 * the arguments the opener logged. The help page has a single fixed place given by
 * `resource_path`, so it is removed both before and after a test to keep one test from affecting
 * the next.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "platform/desktop_open.h"
#include "tests/support/gui_fixture.h"
#include "tests/support/opener_on_path.h"

namespace karvel {
namespace {

namespace fs = std::filesystem;

// A stand-in desktop opener first on PATH, which writes its arguments one a
// line; and control over an "aide.html" beside the test program.
class HelpTest : public testing::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    help_ = resource_path("aide.html");
    std::error_code ec;
    // `remove_all` is needed because one test makes a folder of this name. With the error code, an
    // absent file or a failed removal does not throw.
    fs::remove_all(help_, ec);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(help_, ec);
    GuiFixture::TearDown();
  }
  std::optional<std::string> opener_arguments() { return opener_.arguments(); }
  testing::OpenerOnPath opener_;
  // These references are bound from `opener_`, so they must stay declared after it: members are
  // initialised in the order of declaration.
  const fs::path& dir_ = opener_.dir();
  const fs::path& log_ = opener_.log();
  fs::path help_;
};

TEST_F(HelpTest, AMissingHelpFileIsReportedWithItsFullPathAndOpensNothing) {
  invoke_menu(app().help_menu, "Ouvrir l\u2019aide complète");
  ASSERT_EQ(message_boxes().size(), 1u);
  const auto box = message_boxes()[0];
  EXPECT_EQ(box.title(), "Aide indisponible");
  EXPECT_EQ(box.icon(), "error");
  EXPECT_EQ(box.message(), "Le fichier d'aide est introuvable :\n" + help_.string() +
                               "\n\nPlacez aide.html dans le même dossier que " +
                               program_file().filename().string() + ".");
  EXPECT_EQ(app().status_var.get(), "Chargez une image pour démarrer.");
  // An opener would run as a process of its own, so one started by mistake is given time to write
  // its log before the log's absence is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(log_));
}

TEST_F(HelpTest, APresentHelpFileIsHandedToTheOpenerAsOneFileUri) {
  { std::ofstream(help_) << "<!doctype html><title>Aide</title>"; }
  invoke_menu(app().help_menu, "Ouvrir l\u2019aide complète");
  EXPECT_TRUE(message_boxes().empty());
  EXPECT_EQ(app().status_var.get(), "Aide ouverte : aide.html");
  // The opener writes one argument a line, so equality with a single line proves that there was
  // exactly one argument. An empty optional compares unequal and fails too.
  EXPECT_EQ(opener_arguments(), file_uri(help_) + "\n");
}

TEST_F(HelpTest, AFolderNamedAideHtmlCountsAsPresent) {
  // A folder is enough to get past the "introuvable" box: the path has to exist, not be a regular
  // file.
  fs::create_directory(help_);
  invoke_menu(app().help_menu, "Ouvrir l\u2019aide complète");
  EXPECT_TRUE(message_boxes().empty());
  EXPECT_EQ(opener_arguments(), file_uri(help_) + "\n");
}

TEST_F(HelpTest, WithoutAnOpenerTheUserIsToldWhereThePageLies) {
  { std::ofstream(help_) << "<!doctype html><title>Aide</title>"; }
  ::setenv("PATH", "/nonexistent-karvel-folder", 1);
  // With no opener to be found, the box is of the info kind and names the file, and the status
  // line does not claim that the page was opened.
  invoke_menu(app().help_menu, "Ouvrir l\u2019aide complète");
  ASSERT_EQ(message_boxes().size(), 1u);
  EXPECT_EQ(message_boxes()[0].title(), "Aide");
  EXPECT_EQ(message_boxes()[0].icon(), "info");
  EXPECT_EQ(message_boxes()[0].message(), "Ouvrez ce fichier dans votre navigateur :\n" + help_.string());
  EXPECT_EQ(app().status_var.get(), "Chargez une image pour démarrer.");
}

// An opener that is there but cannot be started is an error, not a success.
TEST_F(HelpTest, AnOpenerThatCannotStartGivesTheErrorBoxes) {
  { std::ofstream(help_) << "<!doctype html><title>Aide</title>"; }
  { std::ofstream(dir_ / "xdg-open") << "ce n'est pas un programme\n"; }
  // The opener is found by name but its content is no program, so it is the launch that fails and
  // not the search.
  invoke_menu(app().help_menu, "Ouvrir l\u2019aide complète");
  invoke_menu(app().contact_menu, "Écrire à " + std::string(AUTHOR_EMAIL));
  const auto boxes = message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title(), "Aide indisponible");
  EXPECT_EQ(boxes[0].icon(), "error");
  EXPECT_EQ(boxes[0].message().rfind("Impossible d'ouvrir l'aide HTML.\n\nxdg-open n'a pas pu être lancé", 0), 0u)
      << boxes[0].message();
  EXPECT_EQ(boxes[1].title(), "Courriel");
  EXPECT_EQ(boxes[1].icon(), "error");
  const std::string mail = boxes[1].message();
  EXPECT_EQ(mail.rfind("Impossible d'ouvrir le client de messagerie.\n\nxdg-open n'a pas pu être lancé", 0), 0u)
      << mail;
  const std::string tail = "\n\nAdresse : " + std::string(AUTHOR_EMAIL);
  // Without this check, a message shorter than the tail would make the subtraction below wrap
  // round and `substr` throw.
  ASSERT_GE(mail.size(), tail.size());
  EXPECT_EQ(mail.substr(mail.size() - tail.size()), tail);
  EXPECT_EQ(app().status_var.get(), "Chargez une image pour démarrer.");
}

TEST_F(HelpTest, TheContactItemOpensAMailtoUriAndWritesNoStatus) {
  invoke_menu(app().contact_menu, "Écrire à " + std::string(AUTHOR_EMAIL));
  EXPECT_EQ(opener_arguments(), "mailto:" + std::string(AUTHOR_EMAIL) + "\n");
  EXPECT_TRUE(message_boxes().empty());
  EXPECT_EQ(app().status_var.get(), "Chargez une image pour démarrer.");
}

}  // namespace
}  // namespace karvel
