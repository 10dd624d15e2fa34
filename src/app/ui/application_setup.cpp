#include "app/ui/application_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <clocale>

// Outside namespace heheng, as Qt's resource initialiser must be called.
static void init_resources() {
    Q_INIT_RESOURCE(resources);
}

namespace heheng {

void choose_platform_defaults() {
#ifdef Q_OS_WIN
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=directwrite");
#endif
}

void setup_application(QApplication& app) {
    // Qt takes the locale from the environment when the application object
    // is made; the number locale must stay "C" for libxlsxwriter.
    std::setlocale(LC_NUMERIC, "C");
    // The resources live in a static library: naming their initialiser
    // links it in (else the linker drops it, and Qt's Chinese texts are
    // found only where the system has them installed, as on Debian).
    init_resources();
    static QTranslator translator;
    if (translator.isEmpty()) {
        if (!translator.load(QStringLiteral(":/translations/qtbase_zh_CN.qm")))
            (void)translator.load(QStringLiteral("qtbase_zh_CN"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
    if (!translator.isEmpty()) app.installTranslator(&translator);
}

}  // namespace heheng
