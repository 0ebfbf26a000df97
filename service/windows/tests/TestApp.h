#pragma once
// One QApplication for the window tests of this binary, made on first use.
#include <QApplication>

namespace servicewin_test {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "servicewin_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

}  // namespace servicewin_test
