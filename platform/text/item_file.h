// Sequential item files: the small settings and list files of the program.
// Items of a line are separated by commas; texts are between double quotes,
// whole numbers bare, truth values #TRUE#/#FALSE#, dates #yyyy-mm-dd#; lines
// end in CR LF; characters are Windows-1252.
//
// A double quote inside a text is written doubled ("") and read back as one,
// so a name such as Bar "Pepe" cannot split an item or shift the next ones.
#pragma once

#include "platform/text/date.h"
#include "platform/text/paths.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <variant>
#include <vector>

class QFileDevice;

namespace text {

using Item = std::variant<QString, qint64, bool, Date>;
using ItemLine = std::vector<Item>;

class ItemFileError : public std::runtime_error {
public:
    // What went wrong, so that a window can word it in the interface language.
    enum class Kind {
        Other, // what() says it all
        Missing, // the file is not there
        Unreadable, // detail(): the system's words
        Unwritable, // detail(): the system's words
        BadItem, // item() is missing or not of the kind asked for; detail() says which
    };
    ItemFileError(const std::filesystem::path &file, const QString &what);
    ItemFileError(const std::filesystem::path &file, Kind kind, const QString &detail = {}, int item = 0);
    const std::filesystem::path &file() const { return m_file; }
    Kind kind() const { return m_kind; }
    const QString &detail() const { return m_detail; }
    int item() const { return m_item; }

private:
    std::filesystem::path m_file;
    Kind m_kind = Kind::Other;
    QString m_detail;
    int m_item = 0;
};

// One line of items, with its CR LF.
QByteArray encodeItemLine(const ItemLine &items);

class ItemWriter {
public:
    enum class Mode {
        Output, // the file is replaced as a whole when commit() succeeds; until then the old one stays
        Append // lines are added at the end; the file is created when missing
    };
    ItemWriter(const std::filesystem::path &file, Mode mode);
    ~ItemWriter(); // without commit() an Output file is left as it was
    ItemWriter(const ItemWriter &) = delete;
    ItemWriter &operator=(const ItemWriter &) = delete;

    void writeLine(const ItemLine &items);
    void commit(); // throws ItemFileError when the file could not be written

private:
    std::filesystem::path m_file;
    std::unique_ptr<QFileDevice> m_device;
    bool m_done = false;
};

// Writes the whole file at once, replacing it safely.
void writeItemFile(const std::filesystem::path &file, const std::vector<ItemLine> &lines);
void appendItemLine(const std::filesystem::path &file, const ItemLine &items);

// open(last) on file, or nullopt when the file is missing. A file another
// program replaces whole (a new one renamed over it) can look missing for an
// instant while the rename runs: missing is believed only when two looks a
// moment later find it missing too. open gives nullopt where the file went
// between the look and the opening (the next look tells), and throws where
// it cannot be read, or went at the last look.
template <class T, class Open> std::optional<T> ifPresent(const std::filesystem::path &file, Open open)
{
    constexpr int kLooks = 3;
    for (int look = 1;; ++look) {
        if (pathExists(file)) {
            if (std::optional<T> got = open(look == kLooks))
                return got;
        } else if (look == kLooks) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

class ItemReader {
public:
    // Throws ItemFileError when the file is missing or cannot be read.
    explicit ItemReader(const std::filesystem::path &file);
    static ItemReader fromBytes(const QByteArray &bytes, const std::filesystem::path &name = {});
    // The file read, or nullopt when it is missing, as text::ifPresent()
    // looks for it. Throws ItemFileError when it cannot be read.
    static std::optional<ItemReader> ifPresent(const std::filesystem::path &file);

    // Each throws ItemFileError naming the file and the item when the file
    // ends first or the item is not of the asked kind.
    QString readText();
    qint64 readInt();
    bool readBool();
    Date readDate();
    // The rest of the current line without its line end, quotes included.
    QString readLine();
    // True when no item is left.
    bool atEnd();

private:
    ItemReader() = default;
    struct Raw {
        enum Kind { Quoted, Bare, Hashed } kind;
        QString value;
    };
    Raw next(const char *wanted);
    [[noreturn]] void fail(const QString &why) const;
    void skipLineEnd();

    std::filesystem::path m_file;
    QString m_text;
    qsizetype m_pos = 0;
    int m_item = 0;
};

} // namespace text
