/*
 * Drives the real main window through a Tcl/Tk interpreter and checks what the user would see:
 * texts, menus, tabs, colours, icon and key bindings. Most tests work in two directions, setting
 * the window's variables or fields and asking Tk for the result, or acting on a Tk widget and
 * reading the window's state back. Where the result depends on Tk events, pump() must run between
 * the action and the check. The icon and start-up tests use the plainer TkFixture, because they
 * build the window themselves or call the start-up functions directly on the interpreter.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_main.h"
#include "tests/support/gui_fixture.h"

namespace karvel {
namespace {

using WindowTest = testing::GuiFixture;

TEST_F(WindowTest, AFreshWindowShowsTheEmptyState) {
  EXPECT_EQ(tk().call({"wm", "title", "."}), "Karvel_V4a");
  EXPECT_EQ(app().status_var.get(), "Chargez une image pour démarrer.");
  EXPECT_EQ(app().depart_var.get(), "0");
  EXPECT_EQ(app().arrive_var.get(), "");
  EXPECT_EQ(app().mode_preview_var.get(), "Mode : inactif");
  EXPECT_EQ(app().trace_color_var.get(), "Bleu");
  EXPECT_EQ(app().trace_width_var.get(), 3);
  EXPECT_EQ(app().topo_label_color_var.get(), "Rouge");
  EXPECT_EQ(app().topo_label_size_var.get(), 9);
  EXPECT_EQ(app().mode, "idle");
  EXPECT_EQ(app().scale_click_mode, "three_point");
  EXPECT_FALSE(app().original_image.has_value());
  EXPECT_DOUBLE_EQ(app().zoom, 1.0);
  EXPECT_DOUBLE_EQ(app().offset_x, 20.0);
  // The status line shows the variable.
  EXPECT_EQ(tk().call({app().status_label, "cget", "-text"}), "Chargez une image pour démarrer.");
  ASSERT_TRUE(app().details_tabs.has_value());
  // "select" without a tab argument returns the path of the current tab, so the table is the page
  // shown first.
  EXPECT_EQ(tk().call({*app().details_tabs, "select"}), app().table_tab_frame);
  EXPECT_EQ(tk().call({*app().details_tabs, "tab", app().table_tab_frame, "-text"}), "\u25CF Tableau des visées");
  EXPECT_EQ(tk().call({*app().details_tabs, "tab", app().summary_tab_frame, "-text"}), "Synthèse");
}

TEST_F(WindowTest, TheExportButtonsAreDisabledWithoutAnEntrance) {
  // Both optionals are dereferenced below, so the test has to stop here if either button is
  // missing.
  ASSERT_TRUE(app().export_kml_button && app().export_trox_button);
  EXPECT_TRUE(tk().call_bool({*app().export_kml_button, "instate", "disabled"}));
  EXPECT_TRUE(tk().call_bool({*app().export_trox_button, "instate", "disabled"}));
}

TEST_F(WindowTest, TheSelectedTabCarriesTheMark) {
  const std::string tabs = *app().details_tabs;
  tk().call({tabs, "select", app().summary_tab_frame});
  // Tk reports a tab change through a virtual event, so the titles are compared only after the
  // pending events have run.
  pump();
  EXPECT_EQ(tk().call({tabs, "tab", app().table_tab_frame, "-text"}), "Tableau des visées");
  EXPECT_EQ(tk().call({tabs, "tab", app().summary_tab_frame, "-text"}), "\u25CF Synthèse");
  tk().call({tabs, "select", app().table_tab_frame});
  pump();
  EXPECT_EQ(tk().call({tabs, "tab", app().table_tab_frame, "-text"}), "\u25CF Tableau des visées");
  EXPECT_EQ(tk().call({tabs, "tab", app().summary_tab_frame, "-text"}), "Synthèse");
}

TEST_F(WindowTest, TabTitlesBeforeTheNotebookExistsChangeNothing) {
  // The real path is put back at the end, since the fixture still owns this window after the test
  // body.
  const auto saved = app().details_tabs;
  app().details_tabs.reset();
  EXPECT_NO_THROW(app()._update_details_tab_titles());
  // Here the path is set but no such widget exists, so a Tk command on it fails. That error must
  // stay inside the method, just as the unset path must be tolerated.
  app().details_tabs = ".no_such_notebook";
  EXPECT_NO_THROW(app()._update_details_tab_titles());
  app().details_tabs = saved;
}

TEST_F(WindowTest, TheMenusHoldTheirItemsInOrderWithoutTearOff) {
  EXPECT_EQ(menu_labels(app().menubar), (std::vector<std::string>{"Projet", "Préférences", "Aide"}));
  // The empty strings stand for the separators, so their places in the menu are checked too.
  EXPECT_EQ(menu_labels(app().project_menu),
            (std::vector<std::string>{"Charger image...", "", "Charger projet JSON...", "Sauver projet JSON...", "",
                                      "Quitter"}));
  EXPECT_EQ(menu_labels(app().preferences_menu),
            (std::vector<std::string>{"Couleur du tracé", "Épaisseur du tracé", "Noms des repères topo",
                                      "Taille des noms (repères topo)"}));
  EXPECT_EQ(menu_labels(app().trace_color_menu), (std::vector<std::string>{"Bleu", "Vert"}));
  EXPECT_EQ(menu_labels(app().trace_width_menu),
            (std::vector<std::string>{"2 px", "3 px", "4 px", "5 px", "6 px"}));
  EXPECT_EQ(menu_labels(app().topo_label_color_menu), (std::vector<std::string>{"Rouge", "Bleu", "Vert"}));
  EXPECT_EQ(menu_labels(app().topo_label_size_menu),
            (std::vector<std::string>{"7 pt", "8 pt", "9 pt", "10 pt", "11 pt", "12 pt", "14 pt", "16 pt", "18 pt"}));
  // The first label has the typographic apostrophe U+2019 and the second the plain one; the
  // comparison tells them apart.
  EXPECT_EQ(menu_labels(app().help_menu), (std::vector<std::string>{"Ouvrir l\u2019aide complète", "Contacter l'auteur"}));
  EXPECT_EQ(menu_labels(app().contact_menu), (std::vector<std::string>{"Écrire à " + std::string(AUTHOR_EMAIL)}));
  for (const std::string& menu : {app().project_menu, app().preferences_menu, app().trace_color_menu,
                                  app().trace_width_menu, app().topo_label_color_menu, app().topo_label_size_menu,
                                  app().help_menu, app().contact_menu}) {
    // A tear-off line would take index 0 and push the real items down by one, which would upset
    // code that addresses items by number.
    EXPECT_FALSE(tk().call_bool({menu, "cget", "-tearoff"})) << menu;
  }
  EXPECT_EQ(tk().call({".", "cget", "-menu"}), app().menubar);
}

// The labels of the radio items of `menu` that show as chosen (their variable
// holds their value).
std::vector<std::string> marked(TclInterp& tk, const std::string& menu) {
  std::vector<std::string> out;
  // "index end" gives the index of the last item, hence the + 1. An empty menu yields no number
  // and std::stoi throws, so this helper needs at least one item.
  const int count = std::stoi(tk.call({menu, "index", "end"})) + 1;
  for (int i = 0; i < count; ++i) {
    // Only check and radio items have a -variable option. A command or separator in the menu would
    // make Tk raise an error here.
    const std::string variable = tk.call({menu, "entrycget", i, "-variable"});
    if (tk.get_var(variable) == tk.call({menu, "entrycget", i, "-value"})) {
      out.push_back(tk.call({menu, "entrycget", i, "-label"}));
    }
  }
  return out;
}

TEST_F(WindowTest, TheRadioMarksStartOnTheDefaults) {
  // Comparing the whole list also proves that no second item is marked.
  EXPECT_EQ(marked(tk(), app().trace_color_menu), std::vector<std::string>{"Bleu"});
  EXPECT_EQ(marked(tk(), app().trace_width_menu), std::vector<std::string>{"3 px"});
  EXPECT_EQ(marked(tk(), app().topo_label_color_menu), std::vector<std::string>{"Rouge"});
  EXPECT_EQ(marked(tk(), app().topo_label_size_menu), std::vector<std::string>{"9 pt"});
}

TEST_F(WindowTest, ChoosingARadioItemStoresItsValueThenApplies) {
  invoke_menu(app().trace_color_menu, "Vert");
  // The status names all four preferences after a single choice, with the colour labels in lower
  // case.
  EXPECT_EQ(app().status_var.get(),
            "Préférences appliquées : tracé vert, épaisseur 3 px, repères topo rouge, taille des noms 9 pt.");
  invoke_menu(app().trace_width_menu, "5 px");
  EXPECT_EQ(app().trace_width_var.get(), 5);
  EXPECT_EQ(app()._get_trace_width(), 5);
  invoke_menu(app().topo_label_color_menu, "Vert");
  EXPECT_EQ(app().topo_label_color_var.get(), "Vert");
  // Green has the same colour code for the station names as for the trace.
  EXPECT_EQ(app()._get_topo_label_color(), "#50C878");
  invoke_menu(app().topo_label_size_menu, "14 pt");
  EXPECT_EQ(app().status_var.get(),
            "Préférences appliquées : tracé vert, épaisseur 5 px, repères topo vert, taille des noms 14 pt.");
}

TEST_F(WindowTest, ApplyingRewritesAWidthOrSizeThatIsNotAllowed) {
  // 13 is above the widest menu entry, 6 px, and comes back as 6. As a name size the same 13 lies
  // midway between the allowed 12 and 14, and comes back as 12.
  app().trace_width_var.set(13);
  // Written straight into the Tcl variable by name, as text, so the value does not pass through
  // the wrapper's own set().
  tk().set_var(app().topo_label_size_var.name(), "13");
  // Colour labels are matched with their capital, so "bleu" is not a known label, although the
  // status line ends up reading the same as for "Bleu".
  app().trace_color_var.set("bleu");
  app()._apply_display_preferences();
  EXPECT_EQ(app().trace_width_var.get(), 6);
  EXPECT_EQ(app().topo_label_size_var.get(), 12);
  EXPECT_EQ(app()._get_trace_color(), "#318CE7");  // the fall-back, not a match
  EXPECT_EQ(app().status_var.get(),
            "Préférences appliquées : tracé bleu, épaisseur 6 px, repères topo rouge, taille des noms 12 pt.");
}

TEST_F(WindowTest, TheLabelFontFollowsTheNormalisedSize) {
  app().topo_label_size_var.set(13);
  // No preferences are applied in this test: the getter itself turns 13 into 12, so a font is
  // valid even while the variable still holds a size outside the list.
  EXPECT_EQ(app()._get_topo_label_font(), (FontSpec{"Segoe UI", 12, "bold"}));
  app().trace_color_var.set("Vert");
  EXPECT_EQ(app()._get_trace_color(), "#50C878");
  // The name colour has its own variable and stays red when the trace turns green.
  EXPECT_EQ(app()._get_topo_label_color(), "#CC0000");
}

TEST_F(WindowTest, ScriptTextInTheStatusLineStaysText) {
  // Setting before unsetting guarantees that the unset succeeds and that the variable is absent
  // when the test starts.
  tk().call({"set", "::pwned", 0});
  tk().call({"unset", "::pwned"});
  // Square brackets mean command substitution in Tcl. If the text were evaluated as a script on
  // its way to the label, the variable would come into being and the last check would fail.
  app().status_var.set("[set ::pwned 1]");
  pump();
  EXPECT_EQ(tk().call({app().status_label, "cget", "-text"}), "[set ::pwned 1]");
  app().depart_var.set("$::pwned[exec false]");
  pump();
  EXPECT_FALSE(tk().var_exists("::pwned"));
}

TEST_F(WindowTest, TheDrawnIconIsUsedWhenTheIcoFileIsRefused) {
  // X11 takes no .ico file: the window carries the drawn icon.
  ASSERT_TRUE(app()._window_icon_image.has_value());
  const std::string image = *app()._window_icon_image;
  EXPECT_EQ(tk().call({"image", "width", image}), "16");
  // A photo image answers "get x y" with red, green and blue, column first. The samples cover the
  // dark ground at two corners, the orange and the white, so a shifted or mirrored drawing would
  // be noticed.
  EXPECT_EQ(tk().call_list({image, "get", 0, 0}), (std::vector<std::string>{"31", "42", "68"}));
  EXPECT_EQ(tk().call_list({image, "get", 2, 13}), (std::vector<std::string>{"255", "151", "39"}));
  EXPECT_EQ(tk().call_list({image, "get", 14, 14}), (std::vector<std::string>{"31", "42", "68"}));
  EXPECT_EQ(tk().call_list({image, "get", 5, 10}), (std::vector<std::string>{"255", "255", "255"}));
  EXPECT_EQ(tk().call_list({image, "get", 11, 10}), (std::vector<std::string>{"255", "151", "39"}));
}

TEST_F(WindowTest, OnlyTheCanvasAndTheNotebookRowGrow) {
  // In Tk's grid only rows and columns with a weight above zero share the extra space when the
  // window grows.
  EXPECT_EQ(tk().call({"grid", "columnconfigure", ".", 0, "-weight"}), "1");
  EXPECT_EQ(tk().call({"grid", "columnconfigure", ".", 1, "-weight"}), "0");
  EXPECT_EQ(tk().call({"grid", "rowconfigure", ".", 0, "-weight"}), "1");
  EXPECT_EQ(tk().call({"grid", "rowconfigure", ".", 1, "-weight"}), "0");
  EXPECT_EQ(tk().call({"grid", "rowconfigure", app().side, 3, "-weight"}), "1");
  // "headings" hides the tree column, leaving just the four named data columns.
  EXPECT_EQ(tk().call({app().segment_table, "cget", "-show"}), "headings");
  EXPECT_EQ(tk().call_list({app().segment_table, "cget", "-columns"}),
            (std::vector<std::string>{"dep", "arr", "long", "az"}));
  EXPECT_EQ(tk().call({app().segment_table, "heading", "dep", "-text"}), "Visee Dep");
}

TEST_F(WindowTest, CanvasEventsReachTheirHandlersAndEscapeIsBoundOnTheRoot) {
  // X11 reports the wheel as buttons 4 and 5, other platforms as <MouseWheel>, so all three must
  // lead to the same handler. The binding scripts are only searched for its name, not run.
  const std::string script = tk().call({"bind", app().canvas, "<Button-4>"});
  EXPECT_NE(script.find("on_mouse_wheel"), std::string::npos);
  EXPECT_NE(tk().call({"bind", app().canvas, "<MouseWheel>"}).find("on_mouse_wheel"), std::string::npos);
  EXPECT_NE(tk().call({"bind", app().canvas, "<Button-5>"}).find("on_mouse_wheel"), std::string::npos);
  EXPECT_NE(tk().call({"bind", ".", "<Escape>"}).find("on_escape"), std::string::npos);
  // An entry of the main window passes its keys up to the root's binding.
  const std::string entry = app().side + ".trace.depart";
  // The default tag order is widget, class, toplevel, all, so index 2 is the root window.
  EXPECT_EQ(tk().call_list({"bindtags", entry}).at(2), ".");
}

TEST_F(WindowTest, EscapeInTheDepartureFieldCancelsTheMode) {
  const std::string entry = app().side + ".trace.depart";
  // The state of a half-entered shot is written directly, without any clicks on an image.
  app().mode = "trace_continue";
  app().current_depart_name = "0";
  app().arrive_var.set("1");
  // Without a window manager nobody gives the window the display's focus.
  tk().call({"focus", "-force", entry});
  pump();
  // The key goes to the entry and not to the root, so this also shows that the entry does not
  // swallow Escape.
  generate(entry, "<KeyPress-Escape>");
  pump();
  EXPECT_EQ(app().mode, "idle");
  EXPECT_FALSE(app().current_depart_name.has_value());
  EXPECT_EQ(app().arrive_var.get(), "");
  EXPECT_EQ(app().status_var.get(), "Mode courant annulé.");
}

TEST_F(WindowTest, QuitDestroysTheRootWindow) {
  invoke_menu(app().project_menu, "Quitter");
  // Tk deletes a widget's command along with the widget, so an empty answer means the root is
  // gone.
  EXPECT_TRUE(tk().call_list({"info", "commands", "."}).empty());
}

}  // namespace
}  // namespace karvel

namespace karvel {
namespace {

using IconTest = testing::TkFixture;

TEST_F(IconTest, AnIcoFileThatTkRefusesGivesTheDrawnIconSilently) {
  namespace fs = std::filesystem;
  // The file is placed beside the running test program, found through Linux's /proc, under the
  // name held in APP_ICON_FILENAME. The braces around the stream below close the file before the
  // window is built.
  const fs::path icon = fs::canonical("/proc/self/exe").parent_path() / std::string(APP_ICON_FILENAME);
  { std::ofstream(icon) << "not really an icon"; }
  // Declared outside the try block because the window is destroyed at the end of that block. The
  // image is read after that, so it has to outlive the window object.
  std::optional<std::string> drawn;
  try {
    DornelAppV5 app(tk());
    drawn = app._window_icon_image;
  } catch (...) {
    // Removed on this path as well, otherwise a failure would leave the false icon behind for
    // later windows and later runs.
    fs::remove(icon);
    throw;
  }
  fs::remove(icon);
  ASSERT_TRUE(drawn.has_value());
  EXPECT_EQ(tk().call_list({*drawn, "get", 8, 8}), (std::vector<std::string>{"255", "255", "255"}));
  EXPECT_TRUE(calls().empty()) << "no message about the icon";
}

}  // namespace
}  // namespace karvel

namespace karvel {
namespace {

using StartTest = testing::TkFixture;

TEST_F(StartTest, WithoutTheZoomedStateTheAttributeIsAskedAndWithoutVistaTheThemeStays) {
  // Read before select_theme() runs, so the test does not depend on which theme this Tk starts
  // with.
  const std::string theme_before = tk().call({"ttk::style", "theme", "use"});
  ASSERT_NO_THROW(ask_maximised(tk()));
  ASSERT_NO_THROW(select_theme(tk()));
  // X11 knows no "zoomed" state, so the fall-back ran; without a window manager
  // nobody acts on the attribute, which is why only the silence is checked.
  EXPECT_THROW(tk().call({"wm", "state", ".", "zoomed"}), TclError);
  EXPECT_EQ(tk().call({"ttk::style", "theme", "use"}), theme_before);
  EXPECT_TRUE(calls().empty());
}

}  // namespace
}  // namespace karvel
