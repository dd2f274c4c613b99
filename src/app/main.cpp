// The program's entry: the application object, the main window and its first start-up stage, then
// the message loop; the window's destroy handler runs before any of its parts goes.

#include <memory>

#include "app/command_line.h"
#include "platform/framework/application.h"
#include "platform/shell/clipboard_watch.h"
#include "platform/shell/field_menu.h"
#include "window/main_form.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    application.SetTitle("kivroFile 2");
    // What another program holds on the clipboard is known before the first menu asks, text
    // fields' menus included.
    WatchClipboard();
    ShowFieldMenusWithoutWaiting();
    // The raw bytes, after the toolkit removed its own options: a folder name need not be UTF-8.
    if (argc > 1) SetFirstArgument(std::string(argv[1]));
    auto form = std::make_unique<TForm1>();
    form->FormCreate();
    const int exitCode = application.Run();
    form->FormDestroy();
    return exitCode;
}
