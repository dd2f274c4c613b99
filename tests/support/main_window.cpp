/*
 * Builds the suite-wide fixture in order: temporary home, mount table and executable folder, then
 * the main form with its first start-up stage. TearDownTestSuite undoes this in reverse order,
 * form first.
 */
#include "support/main_window.h"

#include "config/data_folder.h"
#include "window/main_form.h"

TempHome* MainWindowSuite::home = nullptr;
FixtureMounts* MainWindowSuite::mounts = nullptr;
TempFolder* MainWindowSuite::root = nullptr;
TForm1* MainWindowSuite::form = nullptr;

void MainWindowSuite::SetUpTestSuite() {
    home = new TempHome;
    mounts = new FixtureMounts;
    root = new TempFolder;
    // Set before TForm1 is created, so the form finds its data folder beside the temporary
    // executable.
    SetExecutableFolder(root->Path());
    form = new TForm1;
    form->FormCreate();
}

void MainWindowSuite::TearDownTestSuite() {
    delete form;
    form = nullptr;
    delete root;
    root = nullptr;
    // Reset only after the form is gone, so the form never runs without this folder.
    SetExecutableFolder({});
    delete mounts;
    mounts = nullptr;
    delete home;
    home = nullptr;
}
