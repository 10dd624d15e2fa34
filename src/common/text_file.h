#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QFile;
class QSaveFile;

namespace heheng {

// Platform line end of the program's text files: CR LF on Windows, LF elsewhere.
QString platform_line_end();

// Opens a file for reading. On Windows a file that another program is
// replacing at that instant (another copy of this one committing its write)
// cannot be opened: the open is tried again for about a second while the
// file exists, as a replace is tried again while a reader holds the file.
bool open_for_reading(QFile& file, QIODevice::OpenMode mode = QIODevice::ReadOnly);
// Reads a whole file. On failure returns nullopt and sets *error.
std::optional<QByteArray> read_file_bytes(const QString& path, QString* error);

// A file as read once, for the readers that share one read of it: whether
// it existed, and its bytes or why they could not be read.
struct FileContents {
    bool exists = false;
    std::optional<QByteArray> bytes;
    QString error;
};
FileContents read_file_contents(const QString& path);

// Reads a whole file as strict UTF-8 (a byte-order mark is kept as U+FEFF).
// Invalid UTF-8 is a failure, with invalid_utf8_reason() as its reason.
std::optional<QString> read_utf8_file(const QString& path, QString* error);

// The reason told for a file whose bytes are not valid UTF-8.
QString invalid_utf8_reason();

// Decodes bytes as strict UTF-8; nullopt when they are not valid UTF-8.
std::optional<QString> decode_utf8(const QByteArray& bytes);

// Decodes bytes as strict UTF-16 of the given byte order (a byte-order mark
// is not looked for: the caller strips it); nullopt for an odd number of
// bytes or a surrogate that is not part of a pair.
std::optional<QString> decode_utf16(QByteArrayView bytes, bool big_endian);

// Whether bytes are strict UTF-8, as decode_utf8 accepts them (no overlong
// forms, no encoded surrogates, nothing above U+10FFFF, no cut sequence),
// without decoding them. Runs of ASCII are passed eight bytes at a time.
bool is_valid_utf8(QByteArrayView bytes);

// Appends the text to `out` with every line end (CR LF, a lone CR, a lone
// LF) replaced by `eol`; all other bytes as they are. For valid UTF-8 this
// equals decoding, replacing the line ends and encoding again, without the
// detour.
void append_with_line_ends(QByteArray& out, QByteArrayView text, QByteArrayView eol);
// Whether every line end of the text is `eol` already, so that
// append_with_line_ends would copy it unchanged.
bool has_only_line_ends(QByteArrayView text, QByteArrayView eol);

// Who may read a file that is written whole.
enum class FileAccess {
    // The permissions of the file it replaces, or the usual ones of a new file.
    Usual,
    // Read and write for its owner only, where the platform has such
    // permissions (elsewhere the same as Usual).
    OwnerOnly,
};

// Where a whole-file write goes when its path is a symbolic link (or a
// Windows shortcut).
enum class LinkWrite {
    // Through the link into the file it points to: the program's own data
    // files, which an installation may keep elsewhere.
    Follow,
    // In place of the link: the new file replaces the link and what it points
    // to stays as it was, as the rename of every whole-file write replaces a
    // hard link. Files the user chose to export to, so that an export never
    // writes into another folder than the one chosen.
    Replace,
};

// What went wrong in a whole-file write, and at which step.
struct SaveFailure {
    enum class Step { None, Open, Write, Commit };
    Step step = Step::None;
    QFileDevice::FileError code = QFileDevice::NoError;
    // "磁盘空间不足" for a full disk, otherwise the system's own reason.
    QString reason;
};

// Writes the bytes as the whole new content of `file` (not yet open) and
// commits it only when every byte is in the temporary file: the file is
// opened unbuffered, so a full disk shows at the write that meets it; a
// short write is retried until it fails with its reason; the size is checked
// before the rename. On any failure the temporary file is dropped and the
// target stays as it was. `links` says where a path that is a link goes.
bool save_whole_file(QSaveFile& file, const QByteArray& bytes, FileAccess access, SaveFailure* failure,
                     LinkWrite links = LinkWrite::Follow);

// Replaces a file whole through a temporary file (save_whole_file), so a
// failed or interrupted write leaves the old file intact.
bool write_file_atomic(const QString& path, const QByteArray& bytes, QString* error,
                       FileAccess access = FileAccess::Usual);
// write_file_atomic of an export to a file the user chose: a link there is
// replaced, never written through (LinkWrite::Replace).
bool write_export_file(const QString& path, const QByteArray& bytes, QString* error);
// Where a file's content is written piece by piece: false once a write
// failed (the writer then stops).
using PieceSink = std::function<bool(QByteArrayView)>;
// Writes a file's content through `write`, piece by piece; false to give the
// whole write up (once `write` answered false, or with *refusal saying why).
// It is called again from the start when the write is tried again.
using PieceWriter = std::function<bool(const PieceSink& write, QString* refusal)>;

// write_file_atomic of the pieces that `pieces` writes one after the other,
// so that large parts need not be joined in memory first. A write that
// `pieces` gives up fails with its refusal as the reason.
bool write_file_pieces_atomic(const QString& path, const PieceWriter& pieces, QString* error,
                              FileAccess access = FileAccess::Usual);

// Reads the file at `path` a mebibyte at a time and writes its text to
// `write` with every line end replaced by `eol`: the bytes that
// append_with_line_ends would give for the whole file, without holding it.
// Each piece is checked for UTF-8 before it is written (pieces end between
// sequences, so the file is valid exactly when every piece is). False with
// *error (the reader's reason, or invalid_utf8_reason()) when the file
// cannot be read or is not UTF-8, and false once `write` answered false.
bool copy_file_with_line_ends(const QString& path, QByteArrayView eol, const PieceSink& write,
                              QString* error);

// Gives an existing file a second name (a hard link) where the file system
// has them. False, with nothing made, where it has not, or when `new_name`
// exists.
bool link_file(const QString& existing, const QString& new_name);

// Appends bytes to a file (creating it when absent): open, write, close. A
// write that fails part-way is taken back, so no torn tail stays behind.
bool append_to_file(const QString& path, const QByteArray& bytes, QString* error);

// Copies a data file aside under "<name>.<what>_<time>" (with "_2", "_3" ...
// when an earlier copy holds that name; the same content is not copied
// twice within one name) before it is overwritten, so its contents are never
// lost. Returns the copy's path, or an empty text when nothing was copied
// (the file does not exist, or *error tells why the copy failed).
QString keep_copy_aside(const QString& path, const QString& what, QString* error);
// keep_copy_aside of a file that could not be read: "<name>.unreadable_<time>".
QString set_aside_unreadable_file(const QString& path, QString* error);

}  // namespace heheng
