#include "common/console.h"

#include <cstdio>

namespace {
std::function<void(const QString&)>& sink() {
    static std::function<void(const QString&)> s;
    return s;
}
}  // namespace

void console_write(const QString& text) {
    if (sink()) {
        sink()(text);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void console_line(const QString& text) { console_write(text + QLatin1Char('\n')); }

void set_console_sink(std::function<void(const QString&)> s) { sink() = std::move(s); }
