// A window with a bounded line field that takes the keys, under the program's hooks into the toolkit as its
// start-up installs them (asked twice, as a second start-up path would). Once the window is shown and
// active, the field focused and the accessibility bridge up, it prints "ready WINDOW", then each step the
// hooks installed ("step KIND: NAME", in order) and "installations N"; then "text=TEXT" at each change of the
// field, and "popup shown" / "popup gone" as a menu (the field's context menu) opens and closes.
#include "support/field_limit.h"
#include "support/ui/bounded_field.h"
#include "support/ui/qt_hooks.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    velmo::QtHooks::install();
    velmo::QtHooks::install();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Hooks"));
    auto* field = new QLineEdit(&window);
    field->setAccessibleName(QStringLiteral("Typed"));
    velmo::boundField(field, velmo::FieldLimit::characters(200));
    (new QVBoxLayout(&window))->addWidget(field);
    QObject::connect(field, &QLineEdit::textChanged, [](const QString& text) {
        std::printf("text=%s\n", qPrintable(text));
        std::fflush(stdout);
    });
    window.show();
    window.activateWindow();
    field->setFocus();

    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (!QAccessible::isActive() || !window.isActiveWindow() || !field->hasFocus())
            return;
        ready.stop();
        std::printf("ready %llu\n", static_cast<unsigned long long>(window.winId()));
        for (const QString& step : velmo::QtHooks::installed())
            std::printf("step %s\n", qPrintable(step));
        std::printf("installations %d\n", velmo::QtHooks::installations());
        std::fflush(stdout);
    });
    ready.start(20);

    bool popup = false;
    QTimer popups;
    QObject::connect(&popups, &QTimer::timeout, [&] {
        if ((QApplication::activePopupWidget() != nullptr) == popup)
            return;
        popup = !popup;
        std::printf(popup ? "popup shown\n" : "popup gone\n");
        std::fflush(stdout);
    });
    popups.start(10);
    return application.exec();
}
