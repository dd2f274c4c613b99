// The program's entry: the application object, the main window and its first start-up stage, then
// the message loop; the window's destroy handler runs before any of its parts goes.

#include <memory>

#include "platform/framework/application.h"
#include "window/main_form.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    application.SetTitle("kivroFile 2");
    auto form = std::make_unique<TForm1>();
    form->FormCreate();
    const int exitCode = application.Run();
    form->FormDestroy();
    return exitCode;
}
