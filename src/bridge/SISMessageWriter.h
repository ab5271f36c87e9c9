#pragma once
// The one writer of host protocol lines: one slot per kind of message, each
// writing one TAB-joined line (or none) and flushing at once. Every field
// goes through OneLine, so no value can add a line or a field. "missing"
// lines are held until a warning or an error lets them out. A failed write is
// lost silently; nothing is thrown.

#include <cstdio>

#include <QIODevice>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

// The text with every control character (below 0x20, TAB, CR and LF among
// them, DEL and U+0080 to U+009F) and the line and paragraph separators
// (U+2028, U+2029) replaced by a blank: text from outside (option values,
// database values, driver and system messages) can then neither end a
// protocol, log or status line nor add a field to it.
QString OneLine(const QString& text);

class SISMessageWriter : public QObject {
    Q_OBJECT

public:
    // The process's writer, on standard output and standard error. Created by
    // the first call and never deleted, so it serves until the process ends.
    static SISMessageWriter* instance();

    // A writer on other C streams; they stay the caller's and must outlive it.
    SISMessageWriter(FILE* out, FILE* err);

public slots:
    void outVersion(const QString& alias, const QString& version, const QString& minversion,
                    const QString& vname, const QString& guide) noexcept;
    void outParams(const QString& paramkey, const QString& type, const QString& paramname,
                   const QString& help) noexcept;
    void outHiddenParam(const QString& paramkey, const QString& paramvalue) noexcept;
    // An unknown list type becomes the error "List type not set up." instead.
    void outList(const QString& type, const QString& paramvalue, const QString& displaykey,
                 const QString& displayname) noexcept;
    void outFile(const QString& paramkey, const QString& extension) noexcept;
    void outDate(const QString& paramkey, const QString& startdate, const QString& enddate) noexcept;
    // Writes the group before the success text.
    void outTest(const QString& success, const QString& group, const QString& message) noexcept;
    // A total of -1 leaves the total out.
    void outProgress(const QString& progress_type, int progress_total) noexcept;
    void outProgress_increment(const QString& progress_message) noexcept;
    // An empty message writes a plain "inc_progress" line.
    void outProgress_warning(const QString& progress_message) noexcept;
    void outSetting(const QString& progress_type, int progress_total) noexcept;
    void outSetting_increment(const QString& setting_type, const QString& group,
                              const QString& key, const QString& value) noexcept;
    // Warnings and errors first write the held "missing" lines to standard error.
    void outWarning(const QString& key, const QString& message) noexcept;
    // Held, without duplicates, until the next warning or error.
    void outMissing(const QString& paramkey, const QString& message) noexcept;
    void outError(const QString& key, const QString& message) noexcept;
    // Drops the held "missing" lines.
    void clearMessages() noexcept;

private:
    static void WriteLine(QTextStream& stream, const QString& line);
    // The fields, each made one line, TAB-joined.
    static QString JoinFields(const QStringList& fields);
    static void WriteFields(QTextStream& stream, const QStringList& fields);
    void WritePendingMissing();
    void WriteTotal(const QString& tag, int total);

    QStringList pendingMissing_;   // complete lines, in order of arrival, no two equal
    QTextStream out_;
    QTextStream err_;
};
