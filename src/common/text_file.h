#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Platform line end of the program's text files: CR LF on Windows, LF elsewhere.
QString platform_line_end();

// Reads a whole file. On failure returns nullopt and sets *error.
std::optional<QByteArray> read_file_bytes(const QString& path, QString* error);

// Reads a whole file as strict UTF-8 (a byte-order mark is kept as U+FEFF).
// Invalid UTF-8 is a failure.
std::optional<QString> read_utf8_file(const QString& path, QString* error);

// Decodes bytes as strict UTF-8; nullopt when they are not valid UTF-8.
std::optional<QString> decode_utf8(const QByteArray& bytes);

// Replaces a file whole through a temporary file, so a failed or interrupted
// write leaves the old file intact.
bool write_file_atomic(const QString& path, const QByteArray& bytes, QString* error);

// Appends bytes to a file (creating it when absent): open, write, close.
bool append_to_file(const QString& path, const QByteArray& bytes, QString* error);

// Copies an unreadable data file aside under "<name>.unreadable_<time>"
// (with "_2", "_3" ... when an earlier copy holds that name; the same content
// is not copied twice) before it is overwritten, so its contents are never
// lost. Returns the copy's path, or an empty text when nothing was copied
// (the file does not exist, or *error tells why the copy failed).
QString set_aside_unreadable_file(const QString& path, QString* error);
