#include "common/console.h"

#include <cstdio>
#include <mutex>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace heheng {

namespace {
std::function<void(const QString&)>& sink() {
    static std::function<void(const QString&)> s;
    return s;
}

// The start-up backup writes its lines from a thread of its own: one line at
// a time reaches the console.
std::mutex& console_mutex() {
    static std::mutex mutex;
    return mutex;
}
}  // namespace

void console_write(const QString& text) {
    const std::lock_guard<std::mutex> lock(console_mutex());
    if (sink()) {
        sink()(text);
        return;
    }
#ifdef Q_OS_WIN
    // Windows' C runtime turns each "\n" of a text-mode stream into "\r\n";
    // the console messages are the same bytes on every platform.
    static const bool binary_stdout = _setmode(_fileno(stdout), _O_BINARY) != -1;
    (void)binary_stdout;
#endif
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void console_line(const QString& text) {
    console_write(text + QLatin1Char('\n'));
}

void set_console_sink(std::function<void(const QString&)> s) {
    const std::lock_guard<std::mutex> lock(console_mutex());
    sink() = std::move(s);
}

}  // namespace heheng
