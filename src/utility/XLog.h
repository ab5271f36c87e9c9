#pragma once
// The foundation library's own logging: ILog (the interface), XLog (a minimum
// level and a level at which logging throws) and XLogFile (a log file with a
// header block, or standard output while no file is started). The system
// proper logs through its own log manager; the library keeps one global
// XLogFile that nothing starts.
//
// Library levels: 0 Proprietary, 1 Verbose, 2 Debug, 3 Time, 4 Info,
// 5 Progress, 6 Note, 7 Warning, 8 Error, 9 Fatal, 10 None.

#include <cstdarg>
#include <memory>

#include "utility/XFile.h"
#include "utility/XString.h"

class XTextFile;

const char* LogLevelName(int level);

class ILog {
public:
    virtual ~ILog() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool HasFile() const = 0;
    virtual const char* Log(int level, const char* text) = 0;
    virtual const char* LogF(int level, const char* format, ...)
        __attribute__((format(printf, 3, 4))) = 0;
    virtual const char* LogV(int level, const char* format, va_list arguments) = 0;
};

class XLog : public ILog {
public:
    void Start() override;
    void Stop() override {}
    // Writes at or above minLevel, then throws XException(text, 0) at or
    // above throwLevel. Returns the text.
    const char* Log(int level, const char* text) override;
    const char* LogF(int level, const char* format, ...) override
        __attribute__((format(printf, 3, 4)));
    // Formats at most 2048 characters; the rest is cut.
    const char* LogV(int level, const char* format, va_list arguments) override;

    int minLevel = 4;
    int throwLevel = 9;

protected:
    virtual void Write(int level, const char* text) = 0;

private:
    XString formatted_;
};

// Writes to logFile once started (the file is open only while a line is
// written), to standard output before. A file that cannot be opened is
// replaced once by a uniquely stamped name; further failures throw.
class XLogFile : public XLog {
public:
    XLogFile();
    ~XLogFile() override;

    void Start() override;
    void Stop() override;
    bool HasFile() const override;

    bool suppressed = false;
    XFileSpec logFile;
    XString title;

protected:
    void Write(int level, const char* text) override;

private:
    // Opens logFile for the mode, or its unique name after a failure, noting
    // the failure as the file's first line.
    void OpenWithFallback(XTextFile& file, int mode);

    std::unique_ptr<XTextFile> textFile;
};

// The library's own log, created before main and never started here.
extern XLogFile gLibraryLog;

// The operating system's name for log headers, computed once.
const char* GetOSName();
