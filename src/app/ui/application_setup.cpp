#include "app/ui/application_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <clocale>

void setup_application(QApplication& app) {
    // Qt takes the locale from the environment when the application object
    // is made; the number locale must stay "C" for libxlsxwriter.
    std::setlocale(LC_NUMERIC, "C");
    static QTranslator translator;
    if (translator.isEmpty()) {
        if (!translator.load(QStringLiteral(":/translations/qtbase_zh_CN.qm")))
            (void)translator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
    if (!translator.isEmpty()) app.installTranslator(&translator);
}
