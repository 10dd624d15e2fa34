#pragma once

#include <QString>
#include <functional>

namespace heheng {

// Writes one line to standard output in UTF-8 (the program's console
// messages). Tests capture the lines with set_console_sink.
void console_line(const QString& text);
// Writes text to standard output as it stands (no line break added).
void console_write(const QString& text);
void set_console_sink(std::function<void(const QString&)> sink);

}  // namespace heheng
