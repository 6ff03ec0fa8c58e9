// SPDX-License-Identifier: MIT
#include "ui/window/Application.h"
#include "ui/window/PID_regulator.h"

#include <memory>

int main(int argc, char** argv) {
    Application application(argc, argv);
    const std::unique_ptr<TForm1> window(CreateForm1());
    window->show();
    application.Run();
    return 0;
}
